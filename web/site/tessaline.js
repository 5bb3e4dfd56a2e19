// The page's way to the converter and the editor's picture: the C API of
// the WebAssembly module (web/bindings.cpp) wrapped as plain functions and
// a Picture class. Every failure is thrown as an Error whose message is the
// converter's or the editor's one line.
//
// Output comes from the module a piece at a time (about a megabyte each)
// through Module.tessalinePiece: a long statement is never copied out of
// the module's memory as one block, so the memory need not grow for it.

import createTessalineCore from "./tessaline-core.js";

let core = null;
// What tessalinePiece collects during one call.
let pieces = null;
let piecesAsText = true;
const latin1 = new TextDecoder("latin1");

function receivePiece(pointer, size) {
  const bytes = core.HEAPU8.subarray(pointer, pointer + size);
  // Statements are ASCII: every byte is one character.
  pieces.push(piecesAsText ? latin1.decode(bytes) : bytes.slice());
}

export const ready = createTessalineCore({ tessalinePiece: receivePiece }).then((module) => {
  core = module;
});

function needCore() {
  if (core === null) throw new Error("The converter is still loading");
}

function fail() {
  throw new Error(core.UTF8ToString(core._tl_error()));
}

// Runs `call` with `bytes` copied into the module's memory, freed after.
function withBytes(bytes, call) {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const pointer = core._malloc(Math.max(data.length, 1));
  if (pointer === 0) throw new Error("Out of memory");
  try {
    core.HEAPU8.set(data, pointer);
    return call(pointer, data.length);
  } finally {
    core._free(pointer);
  }
}

const encoder = new TextEncoder();

function withText(text, call) {
  return withBytes(encoder.encode(String(text)), call);
}

// Strings passed as C strings (options, names), NUL-terminated.
function withStrings(strings, call) {
  const pointers = [];
  try {
    for (const s of strings) {
      const text = String(s);
      const size = core.lengthBytesUTF8(text) + 1;
      const pointer = core._malloc(size);
      if (pointer === 0) throw new Error("Out of memory");
      pointers.push(pointer);
      core.stringToUTF8(text, pointer, size);
    }
    return call(...pointers);
  } finally {
    for (const pointer of pointers) core._free(pointer);
  }
}

// Runs `call`, which hands its output out in pieces, and gives the text
// (or, with asText false, the bytes) it handed out.
function collect(asText, call) {
  pieces = [];
  piecesAsText = asText;
  try {
    if (!call()) fail();
    if (asText) return pieces.join("");
    let size = 0;
    for (const piece of pieces) size += piece.length;
    const out = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      out.set(piece, at);
      at += piece.length;
    }
    return out;
  } finally {
    pieces = null;
  }
}

function colorText(color) {
  if (typeof color === "number") return "#" + (color & 0xffffff).toString(16).padStart(6, "0");
  return color;
}

function colorNumber(color, fallback) {
  if (color === undefined || color === null) return fallback;
  if (typeof color === "number") return color & 0xffffff;
  const match = /^#?([0-9a-fA-F]{6})$/.exec(String(color));
  if (!match) throw new Error(`The transparent colour is written #RRGGBB, not '${color}'`);
  return parseInt(match[1], 16);
}

function formatNumber(format) {
  if (format === "png") return 0;
  if (format === "bmp") return 1;
  throw new Error(`The picture file is "png" or "bmp", not '${format}'`);
}

const kDefaultTransparent = 0xfeffff;

// The DIMGROB_P statement of a BMP or PNG file's bytes, as the converter
// writes it (tessaline-cli dimgrob). A sprite file (.aseprite, .ase, .gif) of
// several frames gives each frame's statement after its comment line
// "// DOCUMENT frame N", as the converter prints them; `frames` ("A-B" or
// "A") and `layer` (one layer's name) are tessaline-cli's --frames and
// --layer.
export function dimgrob(bytes, { transparent = "#FEFFFF", crlf = false, name = "G?", document = "sprite",
  frames = "", layer = "" } = {}) {
  needCore();
  return withBytes(bytes, (pointer, size) =>
    withStrings([colorText(transparent), name, document, frames, layer], (t, n, d, f, l) =>
      collect(true, () => core._tl_dimgrob(pointer, size, t, crlf ? 1 : 0, n, d, f, l))));
}

// The ICON statement of a BMP or PNG file's bytes (tessaline-cli icon), or
// a sprite's frames' as dimgrob gives them.
export function icon(bytes, { transparent = "#FEFFFF", name = "name", document = "sprite", frames = "",
  layer = "" } = {}) {
  needCore();
  return withBytes(bytes, (pointer, size) =>
    withStrings([colorText(transparent), name, document, frames, layer], (t, n, d, f, l) =>
      collect(true, () => core._tl_icon(pointer, size, t, n, d, f, l))));
}

// How many frames' statements, each with its comment line, the last
// dimgrob or icon gave; 0 for one statement alone.
export function lastFrames() {
  needCore();
  return core._tl_last_frames();
}

// The PNG or BMP file of a DIMGROB_P or ICON statement's picture
// (tessaline-cli image -o OUT.png or OUT.bmp).
export function image(text, format) {
  needCore();
  const kind = formatNumber(format);
  return withText(text, (pointer, size) => collect(false, () => core._tl_image(pointer, size, kind)));
}

// Frees the C++ picture of Picture objects the page forgot to delete.
const finalizer = typeof FinalizationRegistry === "function"
  ? new FinalizationRegistry((handle) => core._tl_picture_delete(handle))
  : null;

export class Picture {
  #handle = 0;

  // New: width x height pixels of `color` (0xRRGGBB).
  constructor(width, height, color = 0xffffff, handle = 0) {
    needCore();
    if (handle === 0) {
      handle = core._tl_picture_new(width | 0, height | 0, color & 0xffffff);
      if (handle === 0) fail();
    }
    this.#handle = handle;
    if (finalizer) finalizer.register(this, handle, this);
  }

  static #adopt(handle) {
    if (handle === 0) fail();
    return new Picture(0, 0, 0, handle);
  }

  // A BMP or PNG file's picture; a PNG's pixels with alpha below 128 take
  // the transparent colour.
  static fromFile(bytes, { transparent } = {}) {
    needCore();
    const t = colorNumber(transparent, kDefaultTransparent);
    return Picture.#adopt(withBytes(bytes, (pointer, size) => core._tl_picture_from_file(pointer, size, t)));
  }

  // A DIMGROB_P or ICON statement's picture, read as "Get Picture From
  // Text" reads it, with the converter's checks.
  static fromStatement(text, { transparent } = {}) {
    needCore();
    const t = colorNumber(transparent, kDefaultTransparent);
    return Picture.#adopt(withText(text, (pointer, size) => core._tl_picture_from_statement(pointer, size, t)));
  }

  get #live() {
    if (this.#handle === 0) throw new Error("The picture has been deleted");
    return this.#handle;
  }

  get width() { return core._tl_picture_width(this.#live); }
  get height() { return core._tl_picture_height(this.#live); }
  get transparent() { return core._tl_picture_transparent(this.#live) >>> 0; }
  set transparent(color) { core._tl_picture_set_transparent(this.#live, colorNumber(color, kDefaultTransparent)); }

  // 0xRRGGBB, or -1 outside the picture.
  pixel(x, y) { return core._tl_picture_pixel(this.#live, x | 0, y | 0); }

  // RGBA for ImageData (a copy): the whole picture, or the rectangle given
  // (clipped to the picture). Pixels of the transparent colour have alpha
  // 0, all others 255.
  rgba(x = 0, y = 0, width = this.width, height = this.height) {
    const h = this.#live;
    const left = Math.max(0, x | 0);
    const top = Math.max(0, y | 0);
    const w = Math.max(0, Math.min(this.width, (x | 0) + (width | 0)) - left);
    const hh = Math.max(0, Math.min(this.height, (y | 0) + (height | 0)) - top);
    const size = w * hh * 4;
    if (size === 0) return new Uint8ClampedArray(0);
    const pointer = core._malloc(size);
    if (pointer === 0) throw new Error("Out of memory");
    try {
      core._tl_picture_rgba(h, left, top, w, hh, pointer);
      return new Uint8ClampedArray(core.HEAPU8.slice(pointer, pointer + size).buffer);
    } finally {
      core._free(pointer);
    }
  }

  begin() { core._tl_picture_begin(this.#live); }
  end() { core._tl_picture_end(this.#live); }

  #draw(ok) { if (!ok) fail(); }
  pen(x, y, color) { this.#draw(core._tl_picture_pen(this.#live, x | 0, y | 0, color & 0xffffff)); }
  line(x0, y0, x1, y1, color) {
    this.#draw(core._tl_picture_line(this.#live, x0 | 0, y0 | 0, x1 | 0, y1 | 0, color & 0xffffff));
  }
  rectangle(x0, y0, x1, y1, color, filled = false) {
    this.#draw(core._tl_picture_rectangle(this.#live, x0 | 0, y0 | 0, x1 | 0, y1 | 0, color & 0xffffff,
      filled ? 1 : 0));
  }
  fill(x, y, color) { this.#draw(core._tl_picture_fill(this.#live, x | 0, y | 0, color & 0xffffff)); }

  undo() { return core._tl_picture_undo(this.#live) !== 0; }
  redo() { return core._tl_picture_redo(this.#live) !== 0; }
  get canUndo() { return core._tl_picture_can_undo(this.#live) !== 0; }
  get canRedo() { return core._tl_picture_can_redo(this.#live) !== 0; }

  // {x, y, width, height} of the pixels changed since the last call, or
  // null.
  changed() {
    const h = this.#live;
    const pointer = core._malloc(16);
    try {
      if (!core._tl_picture_changed(h, pointer)) return null;
      const [x, y, width, height] = core.HEAP32.subarray(pointer >> 2, (pointer >> 2) + 4);
      return { x, y, width, height };
    } finally {
      core._free(pointer);
    }
  }

  // The editor's "Get DIMGROB From Picture".
  dimgrob({ crlf = false, name = "G?" } = {}) {
    const h = this.#live;
    return withStrings([name], (n) => collect(true, () => core._tl_picture_dimgrob(h, crlf ? 1 : 0, n)));
  }

  icon({ name = "name" } = {}) {
    const h = this.#live;
    return withStrings([name], (n) => collect(true, () => core._tl_picture_icon(h, n)));
  }

  // The picture as a PNG (transparent pixels at alpha 0) or 24-bit BMP.
  file(format) {
    const h = this.#live;
    const kind = formatNumber(format);
    return collect(false, () => core._tl_picture_file(h, kind));
  }

  delete() {
    if (this.#handle === 0) return;
    if (finalizer) finalizer.unregister(this);
    core._tl_picture_delete(this.#handle);
    this.#handle = 0;
  }
}

if (typeof window !== "undefined") {
  window.tessaline = { ready, dimgrob, icon, lastFrames, image, Picture };
}
