// The live view: stream, mirrored screen, control channel and simulator
// controls over one WebSocket to tavrin-view.
//
// Query parameters: token (required) is the one tavrin-view printed with
// the page's address; without it the WebSocket is refused. report=1 posts a report of every decoded frame back to
// tavrin-view (which prints it); test=swipe runs the mirror's touch check
// and reports its result.
'use strict';

const params = new URLSearchParams(location.search);
const reporting = params.has('report') || params.has('test');
const $ = id => document.getElementById(id);

let ws = null;
let nextSeq = 1000;
// Server clock (CLOCK_MONOTONIC ms) minus page clock, from the best of a
// few round trips; null until known.
let clockOffset = null, bestRtt = Infinity;
const serverTime = t => (clockOffset === null ? null : t + clockOffset);

// ---------------------------------------------------------------- log

function log(text, cls) {
  const box = $('log');
  const line = document.createElement('div');
  line.className = cls || '';
  line.textContent = text;
  box.appendChild(line);
  while (box.childNodes.length > 500) box.removeChild(box.firstChild);
  box.scrollTop = box.scrollHeight;
}

function send(obj) {
  if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(obj));
}

function request(obj) {
  if (obj.seq === undefined) obj.seq = nextSeq++;
  const text = JSON.stringify(obj);
  send({type: 'request', text});
  log('> ' + text, 'out');
}

function report(obj) {
  if (reporting) send(Object.assign({type: 'report'}, obj));
}

// ---------------------------------------------------------------- video

const video = {
  decoder: null,
  sps: null,
  waitingKey: true,
  writer: null,
  canvas: null,
  pending: new Map(),  // chunk timestamp -> times of its packet
  frames: 0,
  size: '',
  shownAt: [],
};

function setupOutput() {
  if (typeof MediaStreamTrackGenerator === 'function') {
    // Without a GPU, drawing every frame on a canvas takes longer than a
    // frame at 60 fps; a track into a <video> element keeps up.
    const generator = new MediaStreamTrackGenerator({kind: 'video'});
    video.writer = generator.writable.getWriter();
    $('stream').srcObject = new MediaStream([generator]);
  } else {
    $('stream').hidden = true;
    $('stream-canvas').hidden = false;
    video.canvas = $('stream-canvas').getContext('2d');
  }
}

function resetDecoder() {
  if (video.decoder && video.decoder.state !== 'closed') video.decoder.close();
  video.decoder = new VideoDecoder({output: onFrame, error: onDecoderError});
  video.sps = null;
  video.waitingKey = true;
  video.pending.clear();
}

function onDecoderError(e) {
  log('decoder error: ' + e.message, 'note');
  report({kind: 'error', what: 'decoder', message: e.message});
  resetDecoder();
  request({action: 'request_keyframe'});
}

function onPacket(buffer) {
  const pageAt = performance.now();
  const head = new DataView(buffer, 0, 24);
  const number = head.getFloat64(8, true), arrived = head.getFloat64(16, true);
  const data = new Uint8Array(buffer, 24);
  const sps = h264Sps(data);
  if (sps && !sameBytes(sps, video.sps)) {
    // A new sequence (a new size, level or profile): the decoder follows.
    const config = {codec: h264Codec(sps), optimizeForLatency: true};
    video.decoder.configure(config);
    video.sps = sps.slice();
    log('decoder: ' + config.codec, 'note');
  }
  if (!video.sps) return;  // joined mid-sequence: wait for its keyframe
  if (video.waitingKey && !sps) return;
  video.waitingKey = false;
  // One access unit per packet: the frames carry two slices and no
  // delimiter, so only the packet boundary tells where a frame ends.
  const timestamp = number * 1000;
  video.pending.set(timestamp, {number, arrived, pageAt, key: !!sps});
  video.decoder.decode(new EncodedVideoChunk({type: sps ? 'key' : 'delta', timestamp, data}));
}

function onFrame(frame) {
  const decodedAt = performance.now();
  const times = video.pending.get(frame.timestamp) || {};
  video.pending.delete(frame.timestamp);
  const w = frame.displayWidth, h = frame.displayHeight;
  const size = w + 'x' + h;
  if (size !== video.size) {
    video.size = size;
    $('size').textContent = size;
    $('stream-canvas').width = w;
    $('stream-canvas').height = h;
  }
  video.frames++;
  video.shownAt.push(decodedAt);
  const copy = reporting ? frame.clone() : null;
  if (video.writer) {
    video.writer.write(frame).catch(() => {});
  } else {
    video.canvas.drawImage(frame, 0, 0);
    frame.close();
  }
  if (copy) reportFrame(copy, times, decodedAt);
}

async function reportFrame(frame, times, decodedAt) {
  const w = frame.displayWidth, h = frame.displayHeight;
  let stripe = null;
  try {
    const rows = stripeHeight(w);
    if (rows > 0 && rows <= h) {
      const rect = {x: 0, y: 0, width: w, height: rows};
      const buf = new Uint8Array(frame.allocationSize({rect}));
      const layout = await frame.copyTo(buf, {rect});
      stripe = stripeDecode(buf.subarray(layout[0].offset), layout[0].stride, w, rows);
    }
  } catch (e) {
    log('stripe: ' + e.message, 'note');
  } finally {
    frame.close();
  }
  report({
    kind: 'frame', n: times.number, key: times.key, w, h,
    seq: stripe ? stripe.sequence : -1,
    capture: stripe ? Number(stripe.timestampUs) / 1000 : null,
    arrived: times.arrived, page: serverTime(times.pageAt), decoded: serverTime(decodedAt),
  });
}

function showStats() {
  const now = performance.now();
  video.shownAt = video.shownAt.filter(t => now - t < 1000);
  $('stats').textContent = video.frames + ' frames · ' + video.shownAt.length + ' fps';
}

// ---------------------------------------------------------------- mirror

const mirror = {digest: '', at: 0, url: null};

async function onScreen(buffer) {
  const png = new Uint8Array(buffer, 8);
  const blob = new Blob([png], {type: 'image/png'});
  if (mirror.url) URL.revokeObjectURL(mirror.url);
  mirror.url = URL.createObjectURL(blob);
  $('mirror').src = mirror.url;
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', png));
  mirror.digest = Array.from(hash, b => b.toString(16).padStart(2, '0')).join('');
  mirror.at = performance.now();
}

// Screen points (300 x 240) under a pointer event.
function screenPoint(e) {
  const r = $('mirror').getBoundingClientRect();
  const clamp = (v, max) => Math.max(0, Math.min(max, Math.round(v)));
  return {x: clamp((e.clientX - r.left) * 300 / r.width, 299),
          y: clamp((e.clientY - r.top) * 240 / r.height, 239)};
}

let touchStart = null;
function onPointerDown(e) {
  e.preventDefault();
  touchStart = {p: screenPoint(e), t: performance.now()};
}
function onPointerUp(e) {
  if (!touchStart) return;
  e.preventDefault();
  const p = screenPoint(e), ms = Math.round(performance.now() - touchStart.t);
  const from = touchStart.p;
  touchStart = null;
  if (Math.hypot(p.x - from.x, p.y - from.y) >= 8) {
    simCommand('swipe', [from.x, from.y, p.x, p.y, Math.max(50, Math.min(ms, 2000))]);
  } else if (ms >= 400) {
    simCommand('press', [p.x, p.y, Math.min(ms, 5000)]);
  } else {
    simCommand('tap', [p.x, p.y]);
  }
}

function simCommand(command, args) {
  send({type: 'sim', command, args});
  log('sim> ' + command + ' ' + args.join(' '), 'out');
}

// ---------------------------------------------------------------- messages

function onText(text) {
  let m;
  try { m = JSON.parse(text); } catch (e) { return; }
  if (m.type === 'ctrl') {
    log('< ' + m.packet, 'in');
    let packet = null;
    try { packet = JSON.parse(m.packet); } catch (e) { /* shown as it came */ }
    if (packet && packet.event === 'video_input_state') {
      $('input-state').textContent = JSON.stringify(packet.data, null, 1);
    }
  } else if (m.type === 'clock') {
    const rtt = performance.now() - m.page;
    if (rtt < bestRtt) {
      bestRtt = rtt;
      clockOffset = m.server - (m.page + rtt / 2);
    }
  } else if (m.type === 'product') {
    $('product').textContent = m.connected ? 'product connected' : 'no product';
    $('product').className = 'state ' + (m.connected ? 'on' : 'off');
    // Told on every (re)connection of the page and of the product: ask for
    // a picture at once instead of at the next group of pictures.
    if (m.connected) request({action: 'request_keyframe'});
  } else if (m.type === 'hello') {
    $('sim-box').hidden = !m.simulator;
  } else if (m.type === 'sim') {
    log('sim< ' + m.command + (m.status === 0 ? ' done' : ' failed: ' + m.error), 'in');
  } else if (m.type === 'note') {
    log(m.text, 'note');
  }
}

function connect() {
  const token = params.get('token');
  if (!token) {
    $('link').textContent = 'no token: open the address tavrin-view printed';
    return;
  }
  ws = new WebSocket('ws://' + location.host + '/?token=' + encodeURIComponent(token),
                     'tavrin-view');
  ws.binaryType = 'arraybuffer';
  ws.onopen = () => {
    $('link').textContent = 'connected';
    $('link').className = 'state on';
    bestRtt = Infinity;
    for (let i = 0; i < 5; i++) setTimeout(() => send({type: 'clock', page: performance.now()}), i * 50);
    resetDecoder();
    report({kind: 'connected'});
  };
  ws.onmessage = e => {
    if (typeof e.data === 'string') return onText(e.data);
    const kind = new Uint8Array(e.data, 0, 1)[0];
    if (kind === 1) onPacket(e.data);
    else if (kind === 2) onScreen(e.data);
  };
  ws.onclose = () => {
    $('link').textContent = 'not connected';
    $('link').className = 'state off';
    setTimeout(connect, 1000);
  };
}

// ---------------------------------------------------------------- tests

const sleep = ms => new Promise(r => setTimeout(r, ms));

// The mirror once it has not changed for a while (and differs from
// `before`, when given); null after `limit` ms.
async function settledMirror(before, limit = 15000) {
  const end = performance.now() + limit;
  while (performance.now() < end) {
    if (mirror.digest && mirror.digest !== before && performance.now() - mirror.at > 800) {
      return mirror.digest;
    }
    await sleep(50);
  }
  return null;
}

function pointer(type, x, y) {
  const r = $('mirror').getBoundingClientRect();
  $('mirror').dispatchEvent(new PointerEvent(type, {
    bubbles: true, cancelable: true, pointerId: 1, isPrimary: true,
    clientX: r.left + x * r.width / 300, clientY: r.top + y * r.height / 240}));
}

// A drag over the mirror, through the page's own pointer handlers.
async function drag(x1, y1, x2, y2, ms) {
  pointer('pointerdown', x1, y1);
  await sleep(ms);
  pointer('pointerup', x2, y2);
}

async function swipeTest() {
  const boot = await settledMirror('');
  await drag(250, 120, 50, 120, 250);
  const swiped = await settledMirror(boot);
  request({action: 'lv_scr_load', params: {obj: 'ui_Boot_Screen'}});
  const back = await settledMirror(swiped);
  request({action: 'lv_scr_load', params: {obj: 'ui_Settings_Overview_Screen'}});
  const settings = await settledMirror(back);
  report({kind: 'swipe', boot, swiped, back, settings});
}

// ---------------------------------------------------------------- start

setupOutput();
$('mirror').addEventListener('pointerdown', onPointerDown);
$('mirror').addEventListener('pointerup', onPointerUp);
$('mirror').addEventListener('dragstart', e => e.preventDefault());
$('send').onclick = () => {
  const text = $('request').value.trim();
  send({type: 'request', text});
  log('> ' + text, 'out');
};
for (const b of document.querySelectorAll('.quick button')) {
  b.onclick = () => request({action: b.dataset.action});
}
$('set-mode').onclick = () => simCommand('signal', [$('mode').value]);
$('set-edid').onclick = () => simCommand('edid', [Number($('edid-blocks').value)]);
$('source-event').onclick = () => simCommand('event', []);
setInterval(showStats, 500);
connect();
if (params.get('test') === 'swipe') swipeTest();
