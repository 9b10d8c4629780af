// The live view: stream, mirrored screen, control channel and simulator
// controls over one WebSocket to tavrin-view.
//
// Parameters, in the address's fragment (#token=...&report=1), which the
// browser sends to no server, neither in a request nor in a Referer: token
// (required) is the one tavrin-view printed with the page's address;
// without it the WebSocket is refused. report=1 posts a report of every
// decoded frame back to tavrin-view (which prints it); test=swipe,
// test=rotation (with to=90 or 270), test=health, test=decode-errors and
// test=colours (with colorimetries=NAME,... and rects=x,y,w,h;...) run a
// check of the page and report its result.
'use strict';

const params = new URLSearchParams(location.hash.slice(1));
const reporting = params.has('report') || params.has('test');
const $ = id => document.getElementById(id);

let ws = null;
let nextSeq = 1000;
// Server clock (CLOCK_MONOTONIC ms) minus page clock: from the wall clock
// both share (the page's performance.timeOrigin, the server's realtime
// minus monotonic difference in its hello), or else from the best of a
// few round trips; null until known.
let clockOffset = null, bestRtt = Infinity, clockFromWallClock = false;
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
  notShown: 0,  // decoded, but the display was still busy with the one before
  behind: 0,    // times the decoder fell behind and pictures were dropped
  size: '',
  shownAt: [],
  configs: 0,  // decoder configurations: a new one for every new sequence
  wanted: null,  // a test's wait for the next decoded frame (gets a copy)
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

// Keyframes asked for after decoding errors or pictures dropped by a
// decoder that fell behind: at most one a second, as a WebRTC receiver's
// picture loss indications; a loss within the second after an ask is
// covered by the ask that follows when the second is over.
const MAX_DECODE_QUEUE = 3;
const keyAsk = {last: -Infinity, timer: null, asked: 0};
function askKeyframe() {
  if (keyAsk.timer !== null) return;
  const wait = keyAsk.last + 1000 - performance.now();
  const ask = () => {
    keyAsk.timer = null;
    keyAsk.last = performance.now();
    keyAsk.asked++;
    request({action: 'request_keyframe'});
  };
  if (wait <= 0) ask();
  else keyAsk.timer = setTimeout(ask, wait);
}

function onDecoderError(e) {
  log('decoder error: ' + e.message, 'note');
  report({kind: 'error', what: 'decoder', message: e.message});
  health.errors++;
  resetDecoder();
  askKeyframe();
}

function onPacket(buffer) {
  const pageAt = performance.now();
  const head = new DataView(buffer, 0, 24);
  const number = head.getFloat64(8, true), arrived = head.getFloat64(16, true);
  const data = new Uint8Array(buffer, 24);
  const sps = h264Sps(data);
  notePacket(number, data.length, !!sps, pageAt);
  if (sps && !sameBytes(sps, video.sps)) {
    // A new sequence (a new size, level or profile): the decoder follows.
    const config = {codec: h264Codec(sps), optimizeForLatency: true};
    video.decoder.configure(config);
    video.sps = sps.slice();
    video.configs++;
    log('decoder: ' + config.codec, 'note');
  }
  if (!video.sps) return;  // joined mid-sequence: wait for its keyframe
  if (video.waitingKey && !sps) return;
  if (!sps && video.decoder.decodeQueueSize >= MAX_DECODE_QUEUE) {
    // The decoder is behind (a busy machine): later and later pictures
    // would follow. Drop them up to a keyframe, asked for as after an error.
    video.waitingKey = true;
    video.behind++;
    askKeyframe();
    return;
  }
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
  if (video.wanted) {
    const give = video.wanted;
    video.wanted = null;
    give(frame.clone());
  }
  const copy = reporting ? frame.clone() : null;
  if (video.writer) {
    // Only what the track can take: a frame kept waiting holds one of the
    // decoder's buffers, and a decoder short of buffers falls behind.
    if (video.writer.desiredSize !== null && video.writer.desiredSize <= 0) {
      video.notShown++;
      frame.close();
    } else {
      video.writer.write(frame).catch(() => {});
    }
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
    kind: 'frame', n: times.number, key: times.key, w, h, behind: video.behind,
    seq: stripe ? stripe.sequence : -1,
    capture: stripe ? stripe.timestampMs : null,
    arrived: times.arrived, page: serverTime(times.pageAt), decoded: serverTime(decodedAt),
  });
}

function showStats() {
  const now = performance.now();
  video.shownAt = video.shownAt.filter(t => now - t < 1000);
  $('stats').textContent = video.frames + ' frames · ' + video.shownAt.length + ' fps';
}

// ---------------------------------------------------------------- health

// What the page sees of the stream (every packet that arrived, kept for
// the plot's 10 s) and what the product says of it (get_video_stats, asked
// every second; the page's own figures stand in while it does not answer).
const STATS_SEQ = 800000;
const PLOT_MS = 10000;
const health = {
  packets: [],  // {at, size, key}
  lastNumber: 0, gaps: 0, errors: 0,
  product: null, productAt: -Infinity, statsSeq: STATS_SEQ,
};
const refreshAsked = new Set();
const pictureAsked = [];

function notePacket(number, size, key, at) {
  if (health.lastNumber > 0 && number > health.lastNumber + 1) {
    health.gaps += number - health.lastNumber - 1;  // dropped for this page
  }
  health.lastNumber = number;
  health.packets.push({at, size, key});
  while (health.packets.length && at - health.packets[0].at > PLOT_MS) health.packets.shift();
}

function pollStats() {
  send({type: 'request',
        text: JSON.stringify({action: 'get_video_stats', seq: health.statsSeq++})});
}

// A selector shows the current value when it has it and is not being used.
function selectCurrent(id, value) {
  const select = $(id);
  if (document.activeElement === select) return;
  if (Array.from(select.options).some(o => o.value === value)) select.value = value;
}

function onProductStats(stats) {
  health.product = stats;
  health.productAt = performance.now();
  if (stats.refresh && stats.refresh !== $('refresh-now').textContent) {
    $('refresh-now').textContent = stats.refresh;
    selectCurrent('refresh', stats.refresh);
  }
  showHealth();
}

// Figures over the last second, from the product when it answered lately.
function healthFigures() {
  const now = performance.now();
  const p = health.product;
  if (p && now - health.productAt < 3000) {
    const c = p.colorimetry;
    return {source: 'product', kbps: p.kbps, fps: p.fps, pps: p.packets_per_second,
            drops: p.packets_dropped + (p.packets_lost || 0) + health.gaps, keys: p.keyframes,
            encode: p.encode_ms_median.toFixed(1) + ' / ' + p.encode_ms_p95.toFixed(1),
            colour: c && c.matrix ? c.matrix + ' ' + c.range : 'n/a',
            colourDetail: c && c.matrix ? 'colorspace ' + c.colorspace + ', matrix ' + c.matrix +
                ', ' + c.range + ' range, transfer ' + c.transfer : ''};
  }
  const last = health.packets.filter(q => now - q.at < 1000);
  const bytes = last.reduce((sum, q) => sum + q.size, 0);
  return {source: 'page', kbps: bytes * 8 / 1000, fps: video.shownAt.length, pps: last.length,
          drops: health.gaps + health.errors,
          keys: health.packets.filter(q => q.key).length, encode: 'n/a', colour: 'n/a',
          colourDetail: ''};
}

function showHealth() {
  const f = healthFigures();
  $('health-source').textContent = f.source === 'product'
      ? 'from the product (get_video_stats), drops include this page\'s'
      : 'measured by this page (the product does not answer get_video_stats)';
  $('h-kbps').textContent = Math.round(f.kbps);
  $('h-fps').textContent = typeof f.fps === 'number' ? f.fps.toFixed(1) : f.fps;
  $('h-drops').textContent = f.drops;
  $('h-encode').textContent = f.encode;
  $('h-keys').textContent = f.keys;
  $('h-colour').textContent = f.colour;
  if (f.colourDetail) $('h-colour').title = f.colourDetail;
  drawPlot();
}

// Packet sizes over the last 10 s, newest on the right; keyframes in red.
function drawPlot() {
  const canvas = $('plot'), g = canvas.getContext('2d');
  const w = canvas.width, h = canvas.height, now = performance.now();
  g.clearRect(0, 0, w, h);
  const max = Math.max(1000, ...health.packets.map(q => q.size));
  g.fillStyle = '#7d8a97';
  g.font = '10px sans-serif';
  g.fillText(Math.round(max / 1000) + ' kB', 2, 10);
  for (const q of health.packets) {
    const x = Math.round(w - (now - q.at) * w / PLOT_MS);
    const y = Math.round(h * q.size / max);
    g.fillStyle = q.key ? '#e0504a' : '#5fa8d3';
    g.fillRect(x, h - y, q.key ? 2 : 1, y);
  }
}

// ---------------------------------------------------------------- snapshot

// The still picture comes after the reply that names it.
const snapshot = {url: null, reply: null, shown: 0};

function onSnapshot(buffer) {
  const jpeg = new Uint8Array(buffer, 8);
  if (snapshot.url) URL.revokeObjectURL(snapshot.url);
  snapshot.url = URL.createObjectURL(new Blob([jpeg], {type: 'image/jpeg'}));
  const img = $('snapshot');
  img.onload = () => {
    snapshot.shown++;
    report({kind: 'snapshot', width: img.naturalWidth, height: img.naturalHeight,
            bytes: jpeg.length, sequence: snapshot.reply ? snapshot.reply.sequence : null});
  };
  img.src = snapshot.url;
  img.hidden = false;
  const r = snapshot.reply;
  $('snapshot-info').textContent = r ? r.width + 'x' + r.height + ', frame ' + r.sequence + ', ' +
      Math.round(r.bytes / 1024) + ' KiB' : '';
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
    let packet = null;
    try { packet = JSON.parse(m.packet); } catch (e) { /* shown as it came */ }
    if (packet && packet.stats && typeof packet.seq === 'number' && packet.seq >= STATS_SEQ) {
      onProductStats(packet.stats);
      return;  // asked every second: not logged
    }
    log('< ' + m.packet, 'in');
    if (packet && packet.event === 'video_input_state') {
      $('input-state').textContent = JSON.stringify(packet.data, null, 1);
      const d = packet.data;
      $('mode-now').textContent = d.ready ? d.width + 'x' + d.height + ' at ' +
          Number(d.frame_per_second).toFixed(2) + ' fps' : (d.error || 'no input');
    }
    if (packet && typeof packet.path === 'string' && typeof packet.sequence === 'number') {
      snapshot.reply = packet;
    }
    if (packet && typeof packet.seq === 'number' && refreshAsked.has(packet.seq)) {
      refreshAsked.delete(packet.seq);
      if (!packet.error) pollStats();
    }
  } else if (m.type === 'clock') {
    const rtt = performance.now() - m.page;
    if (rtt < bestRtt && !clockFromWallClock) {
      bestRtt = rtt;
      clockOffset = m.server - (m.page + rtt / 2);
    }
  } else if (m.type === 'product') {
    $('product').textContent = m.connected ? 'product connected' : 'no product';
    $('product').className = 'state ' + (m.connected ? 'on' : 'off');
    // Told on every (re)connection of the page and of the product: ask for
    // a picture at once instead of at the next group of pictures.
    if (m.connected) request({action: 'request_keyframe'});
  } else if (m.type === 'board') {
    $('picture-now').textContent = m.picture;
    $('sim-input-now').textContent = m.signal;
    selectCurrent('picture', m.picture);
    selectCurrent('mode', m.signal);
  } else if (m.type === 'hello') {
    if (typeof m.realtime_minus_monotonic === 'number') {
      clockOffset = performance.timeOrigin - m.realtime_minus_monotonic;
      clockFromWallClock = true;
    }
    for (const e of document.querySelectorAll('.sim-only')) e.hidden = !m.simulator;
  } else if (m.type === 'sim') {
    log('sim< ' + m.command + (m.status === 0 ? ' done' : ' failed: ' + m.error), 'in');
    if (m.command === 'picture') {
      const asked = pictureAsked.shift();
      if (m.status === 0 && asked) $('picture-now').textContent = asked;
      report({kind: 'picture', status: m.status, shown: $('picture-now').textContent});
    }
  } else if (m.type === 'note') {
    log(m.text, 'note');
  }
}

const CLOSE_TRY_AGAIN_LATER = 1013;
let reconnectMs = 1000;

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
    reconnectMs = 1000;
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
    else if (kind === 3) onSnapshot(e.data);
  };
  ws.onclose = e => {
    $('link').className = 'state off';
    if (e.code === CLOSE_TRY_AGAIN_LATER) {
      // Refused for now (too many pages open): said, and tried again less
      // and less often.
      $('link').textContent = 'refused: ' + e.reason;
      reconnectMs = Math.min(reconnectMs * 2, 30000);
    } else {
      $('link').textContent = 'not connected';
    }
    setTimeout(connect, reconnectMs);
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

// The mirror after the rotation `to` (query) is set: reported once it has
// settled, for the test to compare with the simulator's screenshot.
async function rotationTest() {
  const to = params.get('to');
  const before = await settledMirror('');
  request({action: 'lv_disp_set_rotation', params: {rotation: to}});
  const after = await settledMirror(before);
  report({kind: 'rotation', rotation: to, before, after});
}

// What the health window shows once the product's figures came and the
// plot holds two keyframes; then the refresh mode is changed through its
// selector and shown as the product reports it.
async function healthTest() {
  const end = performance.now() + 60000;
  while (performance.now() < end &&
         !(health.product && health.packets.filter(q => q.key).length >= 2 &&
           video.frames > 0)) {
    await sleep(100);
  }
  showHealth();
  const f = healthFigures();
  report({kind: 'health', source: f.source, kbps: f.kbps, fps: f.fps,
          keys_plotted: health.packets.filter(q => q.key).length, points: health.packets.length,
          shown_kbps: $('h-kbps').textContent, refresh: $('refresh-now').textContent,
          colour: $('h-colour').textContent,
          picture: $('picture-now').textContent, input: $('sim-input-now').textContent});
  const mode = 'rolling';
  $('refresh').value = mode;
  $('refresh').dispatchEvent(new Event('change'));
  while (performance.now() < end && $('refresh-now').textContent !== mode) await sleep(100);
  report({kind: 'refresh', shown: $('refresh-now').textContent});
  $('picture').value = 'still';
  $('picture').dispatchEvent(new Event('change'));
  // A still picture through the button: reported when the page shows it.
  $('snapshot-take').click();
}

// The colour chart as this browser shows the stream: for each colorimetry
// the simulated receiver is set to in turn (the first as the board starts),
// a picture decoded 40 frames into the new sequence is drawn on an sRGB
// canvas, and the mean RGB over each of the rectangles is reported.
async function coloursTest() {
  const names = (params.get('colorimetries') || '').split(',').filter(Boolean);
  const rects = (params.get('rects') || '').split(';').filter(Boolean)
      .map(r => r.split(',').map(Number));
  for (let i = 0; i < names.length; i++) {
    const configs = video.configs, asked = video.frames;
    if (i > 0) simCommand('colorimetry', [names[i]]);
    // A new colour description starts a new sequence; a stream that
    // describes none goes on with the same one (then 120 frames later).
    while (i > 0 ? video.configs === configs && video.frames < asked + 120 : video.frames === 0) {
      await sleep(50);
    }
    const from = video.frames;
    while (video.frames < from + 40) await sleep(50);
    const frame = await new Promise(resolve => { video.wanted = resolve; });
    const w = frame.displayWidth, h = frame.displayHeight;
    const canvas = new OffscreenCanvas(w, h);
    const g = canvas.getContext('2d', {colorSpace: 'srgb', willReadFrequently: true});
    g.drawImage(frame, 0, 0);
    const cs = frame.colorSpace;
    frame.close();
    const data = g.getImageData(0, 0, w, h).data;
    const means = rects.map(([x, y, rw, rh]) => {
      const sum = [0, 0, 0];
      for (let row = y; row < y + rh; row++) {
        for (let col = x; col < x + rw; col++) {
          for (let k = 0; k < 3; k++) sum[k] += data[(row * w + col) * 4 + k];
        }
      }
      return sum.map(s => (s / (rw * rh)).toFixed(2)).join(',');
    }).join(';');
    report({kind: 'colours', colorimetry: names[i], means, width: w, height: h,
            matrix: String(cs.matrix), primaries: String(cs.primaries),
            transfer: String(cs.transfer), full: String(cs.fullRange)});
  }
}

// Decoding errors one after the other: the page asks for one keyframe a
// second, not one per error.
async function decodeErrorTest() {
  while (video.frames < 10) await sleep(50);
  const askedBefore = keyAsk.asked;
  const garbage = new Uint8Array([0, 0, 0, 1, 0x65, 0xff, 0x00, 0x13, 0x37, 0x42, 0x00, 0x01]);
  let errors = 0;
  const started = performance.now();
  while (errors < 5) {
    const seen = health.errors;
    if (video.decoder.state !== 'configured') {
      video.decoder.configure({codec: h264Codec(video.sps || new Uint8Array([0x67, 0x64, 0, 0x28])),
                               optimizeForLatency: true});
    }
    video.decoder.decode(new EncodedVideoChunk({type: 'key', timestamp: 1, data: garbage}));
    while (health.errors === seen) await sleep(10);
    errors++;
  }
  const within = performance.now() - started;
  // Until no ask is due: the errors' last one, and those a decoder that
  // fell behind meanwhile (on a busy machine) asked for, all spaced as one.
  while (keyAsk.timer !== null) await sleep(50);
  report({kind: 'decode-errors', errors, within_ms: within, span_ms: performance.now() - started,
          asked: keyAsk.asked - askedBefore});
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
$('picture').onchange = () => {
  pictureAsked.push($('picture').value);
  simCommand('picture', [$('picture').value]);
};
$('refresh').onchange = () => {
  const seq = nextSeq;
  refreshAsked.add(seq);
  request({action: 'set_video_refresh', params: {mode: $('refresh').value}});
};
$('set-edid').onclick = () => simCommand('edid', [Number($('edid-blocks').value)]);
$('snapshot-take').onclick = () => request({action: 'snapshot'});
$('source-event').onclick = () => simCommand('event', []);
setInterval(showStats, 500);
setInterval(() => { pollStats(); showHealth(); }, 1000);
connect();
if (params.get('test') === 'swipe') swipeTest();
if (params.get('test') === 'health') healthTest();
if (params.get('test') === 'rotation') rotationTest();
if (params.get('test') === 'decode-errors') decodeErrorTest();
if (params.get('test') === 'colours') coloursTest();
