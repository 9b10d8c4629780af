// Reads the machine-readable stripe the simulated capture device draws at
// the top of every frame (sim/stripe.h): 16 x 16 luma cells on the
// macroblock grid, each a black and a white half (white on the left is a
// 1), carrying four marker cells, then the frame's sequence number (32
// bits) and its capture time (CLOCK_MONOTONIC milliseconds, 40 bits), both
// in a Gray code, most significant bit first.
'use strict';

const STRIPE_BLOCK = 16;
const STRIPE_MARKER = [1, 0, 1, 1];
const STRIPE_SEQUENCE_BITS = 32;
const STRIPE_TIME_BITS = 40;
const STRIPE_CELLS = STRIPE_MARKER.length + STRIPE_SEQUENCE_BITS + STRIPE_TIME_BITS;
// One half clearly light, the other clearly dark.
const STRIPE_LIGHT = 162, STRIPE_DARK = 89;

// Rows the stripe covers at this width (0 when too narrow).
function stripeHeight(width) {
  const perRow = Math.floor(width / STRIPE_BLOCK);
  if (perRow < 8) return 0;
  return Math.ceil(STRIPE_CELLS / perRow) * STRIPE_BLOCK;
}

// {sequence, timestampMs} from a luma plane, or null.
function stripeDecode(luma, stride, width, height) {
  const perRow = Math.floor(width / STRIPE_BLOCK);
  if (perRow < 8 || stripeHeight(width) > height) return null;
  const half = (x0, y0) => {
    let sum = 0;
    for (let y = 2; y < 14; y++) {
      for (let x = 2; x < 6; x++) sum += luma[(y0 + y) * stride + x0 + x];
    }
    return Math.floor(sum / 48);
  };
  // 1, 0, or -1 for a cell that cannot be read.
  const cell = i => {
    const x0 = (i % perRow) * STRIPE_BLOCK, y0 = Math.floor(i / perRow) * STRIPE_BLOCK;
    const left = half(x0, y0), right = half(x0 + STRIPE_BLOCK / 2, y0);
    if (left >= STRIPE_LIGHT && right <= STRIPE_DARK) return 1;
    if (right >= STRIPE_LIGHT && left <= STRIPE_DARK) return 0;
    return -1;
  };
  let n = 0;
  for (const m of STRIPE_MARKER) {
    if (cell(n++) !== m) return null;
  }
  // A Gray code read from its top bit: each bit of the number is the one
  // above it changed by the cell. Up to 40 bits stay exact in a Number.
  const gray = bits => {
    let value = 0, bit = 0;
    for (let i = 0; i < bits; i++) {
      const c = cell(n++);
      if (c < 0) return null;
      bit ^= c;
      value = value * 2 + bit;
    }
    return value;
  };
  const sequence = gray(STRIPE_SEQUENCE_BITS);
  if (sequence === null) return null;
  const timestampMs = gray(STRIPE_TIME_BITS);
  if (timestampMs === null) return null;
  return {sequence, timestampMs};
}
