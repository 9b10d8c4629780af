// Reads the machine-readable stripe the simulated capture device draws at
// the top of every frame: 16 x 16 luma blocks, one bit each, carrying the
// frame's sequence number, its capture time (CLOCK_MONOTONIC microseconds)
// and a check value.
'use strict';

const STRIPE_BLOCK = 16;
const STRIPE_BITS = 32 + 64 + 32;
const M64 = (1n << 64n) - 1n;

// Rows the stripe covers at this width (0 when too narrow).
function stripeHeight(width) {
  const perRow = Math.floor(width / STRIPE_BLOCK);
  if (perRow < 8) return 0;
  return Math.ceil(STRIPE_BITS / perRow) * STRIPE_BLOCK;
}

function stripeCheck(sequence, timestampUs) {
  let x = timestampUs ^ ((BigInt(sequence) * 0x9e3779b97f4a7c15n) & M64);
  x ^= x >> 30n;
  x = (x * 0xbf58476d1ce4e5b9n) & M64;
  x ^= x >> 27n;
  x = (x * 0x94d049bb133111ebn) & M64;
  x ^= x >> 31n;
  return Number(((x ^ (x >> 32n)) & 0xffffffffn) ^ 0x54415652n);
}

// {sequence, timestampUs (BigInt)} from a luma plane, or null.
function stripeDecode(luma, stride, width, height) {
  const perRow = Math.floor(width / STRIPE_BLOCK);
  if (perRow < 8 || stripeHeight(width) > height) return null;
  const bit = i => {
    const bx = (i % perRow) * STRIPE_BLOCK, by = Math.floor(i / perRow) * STRIPE_BLOCK;
    let sum = 0;
    for (let y = 4; y < 12; y++) {
      for (let x = 4; x < 12; x++) sum += luma[(by + y) * stride + bx + x];
    }
    return Math.floor(sum / 64) >= 125 ? 1 : 0;
  };
  let sequence = 0, check = 0, ts = 0n, n = 0;
  for (let i = 0; i < 32; i++) sequence = ((sequence << 1) | bit(n++)) >>> 0;
  for (let i = 0; i < 64; i++) ts = (ts << 1n) | BigInt(bit(n++));
  for (let i = 0; i < 32; i++) check = ((check << 1) | bit(n++)) >>> 0;
  if (check !== stripeCheck(sequence, ts)) return null;
  return {sequence, timestampUs: ts};
}
