// The few things the page needs to know about an H.264 packet (Annex B).
'use strict';

// NAL units of a packet: [{type, start, end}], start after the start code.
function h264Units(data) {
  const units = [];
  let i = 0, start = -1;
  while (i + 2 < data.length) {
    if (data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 1) {
      if (start >= 0) {
        let end = i;
        if (end > start && data[end - 1] === 0) end--;  // four-byte start code
        units.push({type: data[start] & 0x1f, start, end});
      }
      start = i + 3;
      i += 3;
    } else {
      i++;
    }
  }
  if (start >= 0 && start < data.length) {
    units.push({type: data[start] & 0x1f, start, end: data.length});
  }
  return units;
}

// The SPS of a packet that starts a coded sequence, or null.
function h264Sps(data) {
  const units = h264Units(data);
  const sps = units.find(u => u.type === 7);
  return sps ? data.subarray(sps.start, sps.end) : null;
}

// WebCodecs codec string from an SPS: profile, constraint flags, level.
function h264Codec(sps) {
  const hex = b => b.toString(16).padStart(2, '0');
  return 'avc1.' + hex(sps[1]) + hex(sps[2]) + hex(sps[3]);
}

function sameBytes(a, b) {
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
