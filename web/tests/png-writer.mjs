// A small PNG writer for the tests and the benchmark: any colour type and
// bit depth PNG allows, rows filtered with filter 0 (or a per-row filter
// given), optionally Adam7-interlaced, deflated with node:zlib. Enough to
// make the files a decoder must read the same way as the native converter.

import { deflateSync } from "node:zlib";

const crcTable = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "latin1");
  Buffer.from(data).copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// The bytes of one row of `samples` (one number per sample, row-major over
// the pixels given), packed at `depth` bits.
function packRow(samples, depth) {
  if (depth === 8) return Buffer.from(samples);
  if (depth === 16) {
    const out = Buffer.alloc(samples.length * 2);
    samples.forEach((s, i) => out.writeUInt16BE(s, 2 * i));
    return out;
  }
  const perByte = 8 / depth;
  const out = Buffer.alloc(Math.ceil(samples.length / perByte));
  samples.forEach((s, i) => {
    out[Math.floor(i / perByte)] |= s << (8 - depth * (1 + (i % perByte)));
  });
  return out;
}

const adam7 = [
  [0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2],
];

// sample(x, y) gives the pixel's samples as an array (channels of the
// colour type). palette: [[r, g, b], ...] for colour type 3; trns: the tRNS
// chunk's bytes.
export function makePng({ width, height, colorType, depth = 8, sample, palette, trns, interlace = false }) {
  const rows = [];
  const addImage = (xs, ys) => {
    for (const y of ys) {
      const samples = [];
      for (const x of xs) samples.push(...sample(x, y));
      rows.push(Buffer.concat([Buffer.from([0]), packRow(samples, depth)]));
    }
  };
  const range = (from, to, step) => {
    const out = [];
    for (let i = from; i < to; i += step) out.push(i);
    return out;
  };
  if (interlace) {
    for (const [x0, y0, dx, dy] of adam7) {
      const xs = range(x0, width, dx);
      const ys = range(y0, height, dy);
      if (xs.length && ys.length) addImage(xs, ys);
    }
  } else {
    addImage(range(0, width, 1), range(0, height, 1));
  }
  return pngFromRows({ width, height, colorType, depth, palette, trns, interlace }, Buffer.concat(rows));
}

// A PNG file around rows already filtered (each row its filter byte, then
// its bytes), for callers that make large pictures faster than makePng's
// per-pixel samples allow.
export function pngFromRows({ width, height, colorType, depth = 8, palette, trns, interlace = false }, rows) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = depth;
  ihdr[9] = colorType;
  ihdr[12] = interlace ? 1 : 0;
  const parts = [Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr)];
  if (palette) parts.push(chunk("PLTE", Buffer.from(palette.flat())));
  if (trns) parts.push(chunk("tRNS", Buffer.from(trns)));
  parts.push(chunk("IDAT", deflateSync(rows)));
  parts.push(chunk("IEND", Buffer.alloc(0)));
  return Buffer.concat(parts);
}

// A cheap deterministic hash of a pixel position, for "random-ish" colours
// that still compress a little.
export function noise(x, y, seed = 0) {
  let h = (x * 374761393 + y * 668265263 + seed * 2147483647) >>> 0;
  h = Math.imul(h ^ (h >>> 13), 1274126177) >>> 0;
  return (h ^ (h >>> 16)) >>> 0;
}
