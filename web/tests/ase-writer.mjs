// A small writer of the layered sprite file (.aseprite, .ase) for the
// tests: RGBA sprites, a layer chunk per layer, each cel at its own
// position and size, raw or deflated with node:zlib, linked cels. Written
// from the format's public description, apart from the program's own
// writer, so that the page and the native converter are checked on files
// they did not make themselves.

import { deflateSync } from "node:zlib";

function chunk(type, body) {
  const out = Buffer.alloc(6 + body.length);
  out.writeUInt32LE(out.length, 0);
  out.writeUInt16LE(type, 4);
  body.copy(out, 6);
  return out;
}

function layerChunk({ name, visible = true, opacity = 255, blendMode = 0 }) {
  const text = Buffer.from(name, "utf8");
  const body = Buffer.alloc(18 + text.length);
  body.writeUInt16LE((visible ? 1 : 0) | 2, 0);  // visible, editable
  body.writeUInt16LE(0, 2);  // a normal layer
  body.writeUInt16LE(0, 4);  // child level
  body.writeUInt16LE(blendMode, 10);
  body.writeUInt8(opacity, 12);
  body.writeUInt16LE(text.length, 16);
  text.copy(body, 18);
  return chunk(0x2004, body);
}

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

// width x height; layers [{name, visible, opacity}] bottom first; frames
// [{duration, cels: [{layer, x, y, opacity, width, height, rgba, raw,
// linkTo}]}].
export function makeAse({ width, height, layers, frames }) {
  const frameBytes = frames.map((frame, i) => {
    const chunks = [];
    if (i === 0) chunks.push(...layers.map(layerChunk));
    chunks.push(...frame.cels.map(celChunk));
    const body = Buffer.concat(chunks);
    const head = Buffer.alloc(16);
    head.writeUInt32LE(16 + body.length, 0);
    head.writeUInt16LE(0xf1fa, 4);
    head.writeUInt16LE(Math.min(chunks.length, 0xffff), 6);
    head.writeUInt16LE(frame.duration ?? 100, 8);
    head.writeUInt32LE(chunks.length, 12);
    return Buffer.concat([head, body]);
  });
  const header = Buffer.alloc(128);
  const body = Buffer.concat(frameBytes);
  header.writeUInt32LE(128 + body.length, 0);
  header.writeUInt16LE(0xa5e0, 4);
  header.writeUInt16LE(frames.length, 6);
  header.writeUInt16LE(width, 8);
  header.writeUInt16LE(height, 10);
  header.writeUInt16LE(32, 12);  // RGBA
  header.writeUInt32LE(1, 14);   // the layers' opacity is valid
  header.writeUInt16LE(100, 16);
  header.writeUInt8(1, 34);      // pixel width and height
  header.writeUInt8(1, 35);
  return Buffer.concat([header, body]);
}
