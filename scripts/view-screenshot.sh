#!/usr/bin/env bash
# Takes the README's picture of the live view: tavrin-view and tavrin-media
# on a simulated board at 1280x720p60, the page in headless Chromium. The
# picture is taken once the page shows the stream: its figures filled from
# the product's statistics, the health plot holding most of its 10 s with
# keyframes, the stream and the mirrored screen drawn. The page is asked
# through Chromium's DevTools protocol (a few lines of Python below).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots/live_view.png}
bin=build/bin
root=$(mktemp -d /tmp/tavrin-shot.XXXXXX)
cleanup() {
  [[ -n "${chromium_pid:-}" ]] && kill "$chromium_pid" 2>/dev/null || true
  [[ -n "${media_pid:-}" ]] && kill "$media_pid" 2>/dev/null || true
  [[ -n "${view_pid:-}" ]] && kill "$view_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

"$bin/tavrin-view" --root "$root" --listen 127.0.0.1:0 </dev/null >"$root/view.log" 2>&1 &
view_pid=$!
for _ in $(seq 100); do grep -q '^page: ' "$root/view.log" && break; sleep 0.1; done
url=$(sed -n 's/^page: //p' "$root/view.log")
[[ -n "$url" ]] || { cat "$root/view.log" >&2; echo "tavrin-view printed no address" >&2; exit 1; }
"$bin/tavrin-sim" run --root "$root" --signal 1280x720p60 -- "$bin/tavrin-media" \
  >"$root/media.log" 2>&1 &
media_pid=$!
chromium --headless=new --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --host-resolver-rules='MAP * ~NOTFOUND, EXCLUDE 127.0.0.1' \
  --user-data-dir="$root/chromium" --window-size=1280,960 --hide-scrollbars \
  --remote-debugging-port=0 "$url" >"$root/chromium.log" 2>&1 &
chromium_pid=$!

python3 - "$root/chromium/DevToolsActivePort" "$(realpath -m "$out")" <<'EOF'
import base64, json, os, socket, struct, sys, time, urllib.request

port_file, out = sys.argv[1], sys.argv[2]
deadline = time.monotonic() + 120

def wait_for(what, check, every=0.2):
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            sys.exit(f"view-screenshot: {what} did not happen within 120 s")
        time.sleep(every)

def devtools_port():
    try:
        return int(open(port_file).read().split()[0])
    except (OSError, ValueError, IndexError):
        return None

port = wait_for("Chromium's DevTools port", devtools_port)

def page_target():
    try:
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
    except OSError:
        return None
    pages = [t for t in targets if t.get("type") == "page" and "webSocketDebuggerUrl" in t]
    return pages[0]["webSocketDebuggerUrl"] if pages else None

ws_url = wait_for("the page's DevTools target", page_target)

# A WebSocket client, as much as the DevTools protocol needs.
host_port, path = ws_url[len("ws://"):].split("/", 1)
sock = socket.create_connection(("127.0.0.1", int(host_port.rsplit(":", 1)[1])))
key = base64.b64encode(os.urandom(16)).decode()
sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n"
              f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
              "Sec-WebSocket-Version: 13\r\n\r\n").encode())
head = b""
while b"\r\n\r\n" not in head:
    head += sock.recv(1)
if not head.startswith(b"HTTP/1.1 101"):
    sys.exit("view-screenshot: DevTools refused the connection: " + head.decode(errors="replace"))

def read_exact(n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            sys.exit("view-screenshot: DevTools closed the connection")
        data += chunk
    return data

def send_text(text):
    payload = text.encode()
    mask = os.urandom(4)
    n = len(payload)
    if n < 126:
        head = bytes([0x81, 0x80 | n])
    elif n < 65536:
        head = bytes([0x81, 0x80 | 126]) + struct.pack(">H", n)
    else:
        head = bytes([0x81, 0x80 | 127]) + struct.pack(">Q", n)
    sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

def read_message():
    message = b""
    while True:
        b0, b1 = read_exact(2)
        n = b1 & 0x7f
        if n == 126:
            n = struct.unpack(">H", read_exact(2))[0]
        elif n == 127:
            n = struct.unpack(">Q", read_exact(8))[0]
        message += read_exact(n)
        if b0 & 0x80:
            return message.decode()

next_id = 0
def call(method, **params):
    global next_id
    next_id += 1
    send_text(json.dumps({"id": next_id, "method": method, "params": params}))
    while True:
        reply = json.loads(read_message())
        if reply.get("id") == next_id:
            if "error" in reply:
                sys.exit(f"view-screenshot: {method}: {reply['error']}")
            return reply["result"]

# What the page shows, asked of its own state and its document.
SHOWS_THE_STREAM = """(() => {
  const figures = ['h-kbps', 'h-fps', 'h-drops', 'h-encode', 'h-keys']
      .every(id => { const t = document.getElementById(id).textContent; return t !== '' && t !== '-'; });
  const now = performance.now();
  const mirror = document.getElementById('mirror');
  return figures && health.product !== null && now - health.productAt < 2000 &&
      health.packets.length > 0 && now - health.packets[0].at > 8000 &&
      health.packets.filter(q => q.key).length >= 3 && video.frames > 0 &&
      mirror.complete && mirror.naturalWidth > 0 &&
      document.getElementById('product').textContent === 'product connected';
})()"""

def shows_the_stream():
    r = call("Runtime.evaluate", expression=SHOWS_THE_STREAM, returnByValue=True)
    return r.get("result", {}).get("value") is True

# The picture's size, whatever room the headless window's frame takes.
call("Emulation.setDeviceMetricsOverride", width=1280, height=960, deviceScaleFactor=1,
     mobile=False)
wait_for("the page showing the stream", shows_the_stream, every=0.5)
shot = call("Page.captureScreenshot", format="png")
with open(out, "wb") as f:
    f.write(base64.b64decode(shot["data"]))
EOF
echo "wrote $out"
