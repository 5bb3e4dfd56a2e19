// A small writer of the layered sprite file (.aseprite, .ase) for the
// tests: RGBA, grayscale and indexed sprites (with a palette chunk and a
// transparent index), layer chunks of image layers and groups at their
// child levels, each cel at its own position and size, raw or deflated
// with node:zlib, linked cels, Cel Extra chunks, and frames whose chunk
// count is in the old 16-bit field only, as older files have it. Written
// from the format's public description (ase-file-specs.md), apart from the
// program's own writer, so that the page and the native reader are checked
// on files they did not make themselves.

import { deflateSync } from "node:zlib";

function chunk(type, body) {
  const out = Buffer.alloc(6 + body.length);
  out.writeUInt32LE(out.length, 0);
  out.writeUInt16LE(type, 4);
  body.copy(out, 6);
  return out;
}

function layerChunk({ name, visible = true, opacity = 255, blendMode = 0, type = 0, level = 0, background = false }) {
  const text = Buffer.from(name, "utf8");
  const body = Buffer.alloc(18 + text.length);
  body.writeUInt16LE((visible ? 1 : 0) | 2 | (background ? 8 : 0), 0);  // visible, editable, background
  body.writeUInt16LE(type, 2);  // 0 an image layer, 1 a group
  body.writeUInt16LE(level, 4);  // child level
  body.writeUInt16LE(blendMode, 10);
  body.writeUInt8(opacity, 12);
  body.writeUInt16LE(text.length, 16);
  text.copy(body, 18);
  return chunk(0x2004, body);
}

// A 16.16 fixed-point number.
function fixed(value) {
  return Math.round(value * 65536);
}

// The Cel Extra chunk (0x2006): the cel's precise bounds.
function celExtraChunk({ x, y, width, height }) {
  const body = Buffer.alloc(36);
  body.writeUInt32LE(1, 0);  // precise bounds are set
  body.writeInt32LE(fixed(x), 4);
  body.writeInt32LE(fixed(y), 8);
  body.writeInt32LE(fixed(width), 12);
  body.writeInt32LE(fixed(height), 16);
  return chunk(0x2006, body);
}

// `rgba` holds the cel's pixels as the colour depth lays them out: four
// bytes a pixel (RGBA), two (value, alpha) or one (a palette index).
function celChunk({ layer, x = 0, y = 0, opacity = 255, width, height, rgba, raw = false, linkTo }) {
  const head = Buffer.alloc(16);
  head.writeUInt16LE(layer, 0);
  head.writeInt16LE(x, 2);
  head.writeInt16LE(y, 4);
  head.writeUInt8(opacity, 6);
  if (linkTo !== undefined) {
    head.writeUInt16LE(1, 7);
    const link = Buffer.alloc(2);
    link.writeUInt16LE(linkTo, 0);
    return chunk(0x2005, Buffer.concat([head, link]));
  }
  head.writeUInt16LE(raw ? 0 : 2, 7);
  const size = Buffer.alloc(4);
  size.writeUInt16LE(width, 0);
  size.writeUInt16LE(height, 2);
  const pixels = Buffer.from(rgba);
  return chunk(0x2005, Buffer.concat([head, size, raw ? pixels : deflateSync(pixels)]));
}

// The palette chunk (0x2019): every entry, [r, g, b, a] each.
function paletteChunk(palette) {
  const body = Buffer.alloc(20 + 6 * palette.length);
  body.writeUInt32LE(palette.length, 0);
  body.writeUInt32LE(0, 4);
  body.writeUInt32LE(palette.length - 1, 8);
  palette.forEach((rgba, i) => Buffer.from(rgba).copy(body, 20 + 6 * i + 2));
  return chunk(0x2019, body);
}

// width x height; depth 32 (RGBA), 16 (grayscale) or 8 (indexed, with
// `palette` [[r, g, b, a]] and `transparentIndex`); layers [{name,
// visible, opacity, type, level, background}] in file order; frames
// [{duration, cels: [{layer, x, y, opacity, width, height, rgba, raw,
// linkTo, extra: {x, y, width, height}}]}], `extra` giving a Cel Extra
// chunk after the cel. `speed` is the header's duration; `opacityValid`
// false leaves the header's flag that says layer opacity is valid unset;
// `oldChunkCount` leaves each frame's new chunk count 0.
export function makeAse({ width, height, depth = 32, palette, transparentIndex = 0, speed = 100, opacityValid = true,
  oldChunkCount = false, layers, frames }) {
  const frameBytes = frames.map((frame, i) => {
    const chunks = [];
    if (i === 0) {
      if (palette) chunks.push(paletteChunk(palette));
      chunks.push(...layers.map(layerChunk));
    }
    for (const cel of frame.cels) {
      chunks.push(celChunk(cel));
      if (cel.extra) chunks.push(celExtraChunk(cel.extra));
    }
    const body = Buffer.concat(chunks);
    const head = Buffer.alloc(16);
    head.writeUInt32LE(16 + body.length, 0);
    head.writeUInt16LE(0xf1fa, 4);
    head.writeUInt16LE(Math.min(chunks.length, 0xffff), 6);
    head.writeUInt16LE(frame.duration ?? 100, 8);
    head.writeUInt32LE(oldChunkCount ? 0 : chunks.length, 12);
    return Buffer.concat([head, body]);
  });
  const header = Buffer.alloc(128);
  const body = Buffer.concat(frameBytes);
  header.writeUInt32LE(128 + body.length, 0);
  header.writeUInt16LE(0xa5e0, 4);
  header.writeUInt16LE(frames.length, 6);
  header.writeUInt16LE(width, 8);
  header.writeUInt16LE(height, 10);
  header.writeUInt16LE(depth, 12);
  header.writeUInt32LE(opacityValid ? 1 : 0, 14);  // whether the layers' opacity is valid
  header.writeUInt16LE(speed, 18);
  header.writeUInt8(transparentIndex, 28);
  header.writeUInt16LE(palette ? palette.length : 0, 32);
  header.writeUInt8(1, 34);      // pixel width and height
  header.writeUInt8(1, 35);
  return Buffer.concat([header, body]);
}
