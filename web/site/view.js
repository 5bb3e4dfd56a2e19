// The picture's view: a canvas the size of the visible area, drawn from an
// offscreen copy of the picture's pixels (one canvas pixel per picture
// pixel) scaled up without smoothing. A change to the picture copies only
// its rectangle into the offscreen canvas and redraws only where that
// rectangle shows, so a stroke on a 4096 x 4096 picture stays quick. The
// scrolled area is an empty element the size of the zoomed picture; the
// canvas stays put over the visible area of it.

export const kZooms = [1, 2, 3, 4, 6, 8, 12, 16, 24, 32];
// The grid needs room between its lines to be of any use.
export const kGridFromZoom = 4;

// The picture pixel under a point of the view (canvas coordinates). `at` is
// where the picture's top left corner is drawn on the canvas.
export function pixelAt(viewX, viewY, at, zoom) {
  return {x: Math.floor((viewX - at.x) / zoom), y: Math.floor((viewY - at.y) / zoom)};
}

// The zoom that shows all of a picture in the view, within the zoom steps.
export function fittingZoom(width, height, viewWidth, viewHeight) {
  let best = kZooms[0];
  for (const zoom of kZooms) {
    if (width * zoom <= viewWidth && height * zoom <= viewHeight) best = zoom;
  }
  return best;
}

// The pixels of a line from (x0, y0) to (x1, y1), every step touching the
// last: the preview of the Line tool before the picture draws it.
export function linePixels(x0, y0, x1, y1) {
  const pixels = [];
  const dx = Math.abs(x1 - x0);
  const dy = -Math.abs(y1 - y0);
  const sx = x0 < x1 ? 1 : -1;
  const sy = y0 < y1 ? 1 : -1;
  let error = dx + dy;
  for (;;) {
    pixels.push([x0, y0]);
    if (x0 === x1 && y0 === y1) return pixels;
    const twice = 2 * error;
    if (twice >= dy) { error += dy; x0 += sx; }
    if (twice <= dx) { error += dx; y0 += sy; }
  }
}

function checkerboard() {
  const tile = document.createElement('canvas');
  tile.width = tile.height = 16;
  const ctx = tile.getContext('2d');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, 16, 16);
  ctx.fillStyle = '#c8c8c8';
  ctx.fillRect(0, 0, 8, 8);
  ctx.fillRect(8, 8, 8, 8);
  return tile;
}

export class PictureView {
  #scroller;
  #canvas;
  #space;
  #ctx;
  #offscreen = document.createElement('canvas');
  #offCtx = this.#offscreen.getContext('2d');
  #pattern;
  #picture = null;
  #zoom = 1;
  #grid = true;
  #preview = null;
  #cursor = null;
  #dirty = null;  // canvas rectangle waiting for the next frame
  #frame = 0;

  constructor(scroller, canvas, space) {
    this.#scroller = scroller;
    this.#canvas = canvas;
    this.#space = space;
    this.#ctx = canvas.getContext('2d');
    this.#pattern = this.#ctx.createPattern(checkerboard(), 'repeat');
    scroller.addEventListener('scroll', () => this.#redrawAll());
    new ResizeObserver(() => this.#resize()).observe(scroller);
    this.#resize();
  }

  get zoom() { return this.#zoom; }
  get picture() { return this.#picture; }

  // Where the picture's top left corner is drawn on the canvas: centred
  // while it is smaller than the view, else moved by the scrolling.
  get origin() {
    const s = this.#scroller;
    const spareX = s.clientWidth - this.#widthOnScreen();
    const spareY = s.clientHeight - this.#heightOnScreen();
    return {
      x: spareX > 0 ? Math.floor(spareX / 2) : -s.scrollLeft,
      y: spareY > 0 ? Math.floor(spareY / 2) : -s.scrollTop,
    };
  }

  // The picture pixel under a mouse position given in client coordinates.
  pixelAtClient(clientX, clientY) {
    const box = this.#canvas.getBoundingClientRect();
    return pixelAt(clientX - box.left, clientY - box.top, this.origin, this.#zoom);
  }

  // The picture pixel nearest the middle of the view: where the keyboard's
  // cursor starts, so that it starts where the user is looking.
  middlePixel() {
    const p = this.#picture;
    const box = this.#canvas.getBoundingClientRect();
    const {x, y} = this.pixelAtClient(box.left + this.#scroller.clientWidth / 2, box.top + this.#scroller.clientHeight / 2);
    return {x: Math.min(p.width - 1, Math.max(0, x)), y: Math.min(p.height - 1, Math.max(0, y))};
  }

  contains({x, y}) {
    const p = this.#picture;
    return p !== null && x >= 0 && y >= 0 && x < p.width && y < p.height;
  }

  // Shows a new picture, zoomed to fit the view.
  setPicture(picture) {
    this.#picture = picture;
    this.#offscreen.width = picture.width;
    this.#offscreen.height = picture.height;
    this.#preview = null;
    this.#cursor = null;
    this.#copyPixels({x: 0, y: 0, width: picture.width, height: picture.height});
    this.setZoom(fittingZoom(picture.width, picture.height, this.#scroller.clientWidth, this.#scroller.clientHeight));
  }

  // The picture's pixels in `rect` changed (the picture's changed()).
  update(rect) {
    if (!rect || !this.#picture) return;
    this.#copyPixels(rect);
    this.#redrawPixels(rect);
  }

  // Every pixel may look different (the transparent colour changed).
  updateAll() {
    const p = this.#picture;
    if (!p) return;
    this.update({x: 0, y: 0, width: p.width, height: p.height});
  }

  // Zooms to `zoom`, keeping the picture point under the client position
  // (the view's centre by default) where it is.
  setZoom(zoom, clientX, clientY) {
    zoom = Math.min(kZooms.at(-1), Math.max(kZooms[0], zoom));
    const s = this.#scroller;
    const box = this.#canvas.getBoundingClientRect();
    const viewX = clientX === undefined ? s.clientWidth / 2 : clientX - box.left;
    const viewY = clientY === undefined ? s.clientHeight / 2 : clientY - box.top;
    const before = this.origin;
    const pointX = (viewX - before.x) / this.#zoom;
    const pointY = (viewY - before.y) / this.#zoom;
    this.#zoom = zoom;
    this.#layOut();
    s.scrollLeft = pointX * zoom - viewX;
    s.scrollTop = pointY * zoom - viewY;
    this.#redrawAll();
  }

  // One zoom step in or out (direction +1 or -1).
  stepZoom(direction, clientX, clientY) {
    const next = direction > 0 ? kZooms.find((z) => z > this.#zoom) : kZooms.findLast((z) => z < this.#zoom);
    if (next !== undefined) this.setZoom(next, clientX, clientY);
  }

  set grid(on) {
    this.#grid = on;
    this.#redrawAll();
  }

  // The shape the Line or Rectangle tool would draw: {kind: 'line' |
  // 'rectangle', x0, y0, x1, y1, color, filled}, or null.
  set preview(shape) {
    const old = this.#preview;
    this.#preview = shape;
    if (old) this.#redrawPixels(this.#boundsOf(old));
    if (shape) this.#redrawPixels(this.#boundsOf(shape));
  }

  // The keyboard's cursor pixel, or null.
  set cursor(pixel) {
    const old = this.#cursor;
    this.#cursor = pixel;
    if (old) this.#redrawPixels({x: old.x, y: old.y, width: 1, height: 1});
    if (pixel) {
      this.#redrawPixels({x: pixel.x, y: pixel.y, width: 1, height: 1});
      this.#scrollIntoView(pixel);
    }
  }

  get cursor() { return this.#cursor; }

  #widthOnScreen() { return this.#picture ? this.#picture.width * this.#zoom : 0; }
  #heightOnScreen() { return this.#picture ? this.#picture.height * this.#zoom : 0; }

  #layOut() {
    this.#space.style.width = `${this.#widthOnScreen()}px`;
    this.#space.style.height = `${this.#heightOnScreen()}px`;
  }

  #resize() {
    const s = this.#scroller;
    this.#canvas.width = Math.max(1, s.clientWidth);
    this.#canvas.height = Math.max(1, s.clientHeight);
    // The canvas takes the view's height; the scrolled space starts at the
    // top too, under it.
    this.#space.style.marginTop = `${-this.#canvas.height}px`;
    this.#redrawAll();
  }

  #scrollIntoView({x, y}) {
    const s = this.#scroller;
    const z = this.#zoom;
    const at = this.origin;
    const left = x * z + at.x;
    const top = y * z + at.y;
    if (left < 0) s.scrollLeft += left;
    else if (left + z > s.clientWidth) s.scrollLeft += left + z - s.clientWidth;
    if (top < 0) s.scrollTop += top;
    else if (top + z > s.clientHeight) s.scrollTop += top + z - s.clientHeight;
  }

  // Copies the picture's pixels in `rect` into the offscreen canvas; pixels
  // of the transparent colour come with alpha 0, so the checkerboard drawn
  // under the picture shows through them.
  #copyPixels(rect) {
    const p = this.#picture;
    const x0 = Math.max(0, rect.x);
    const y0 = Math.max(0, rect.y);
    const w = Math.min(p.width, rect.x + rect.width) - x0;
    const h = Math.min(p.height, rect.y + rect.height) - y0;
    if (w <= 0 || h <= 0) return;
    this.#offCtx.putImageData(new ImageData(p.rgba(x0, y0, w, h), w, h), x0, y0);
  }

  #boundsOf(shape) {
    const x = Math.min(shape.x0, shape.x1);
    const y = Math.min(shape.y0, shape.y1);
    return {x, y, width: Math.abs(shape.x1 - shape.x0) + 1, height: Math.abs(shape.y1 - shape.y0) + 1};
  }

  // Redraws where the picture's `rect` shows, at the next frame.
  #redrawPixels(rect) {
    const z = this.#zoom;
    const at = this.origin;
    this.#addDirty({x: at.x + rect.x * z, y: at.y + rect.y * z, width: rect.width * z, height: rect.height * z});
  }

  #redrawAll() {
    this.#addDirty({x: 0, y: 0, width: this.#canvas.width, height: this.#canvas.height});
  }

  #addDirty(rect) {
    const d = this.#dirty;
    if (d) {
      const x = Math.min(d.x, rect.x);
      const y = Math.min(d.y, rect.y);
      this.#dirty = {
        x, y,
        width: Math.max(d.x + d.width, rect.x + rect.width) - x,
        height: Math.max(d.y + d.height, rect.y + rect.height) - y,
      };
    } else {
      this.#dirty = rect;
    }
    if (!this.#frame) this.#frame = requestAnimationFrame(() => this.#draw());
  }

  #draw() {
    this.#frame = 0;
    const dirty = this.#dirty;
    this.#dirty = null;
    if (!dirty) return;
    const ctx = this.#ctx;
    const cw = this.#canvas.width;
    const ch = this.#canvas.height;
    // Whole canvas pixels only: a fractional clip would leave seams.
    const cx0 = Math.max(0, Math.floor(dirty.x));
    const cy0 = Math.max(0, Math.floor(dirty.y));
    const cx1 = Math.min(cw, Math.ceil(dirty.x + dirty.width));
    const cy1 = Math.min(ch, Math.ceil(dirty.y + dirty.height));
    if (cx1 <= cx0 || cy1 <= cy0) return;
    ctx.save();
    ctx.beginPath();
    ctx.rect(cx0, cy0, cx1 - cx0, cy1 - cy0);
    ctx.clip();
    ctx.fillStyle = getComputedStyle(this.#scroller).getPropertyValue('--view-background') || '#d8dce2';
    ctx.fillRect(cx0, cy0, cx1 - cx0, cy1 - cy0);
    const p = this.#picture;
    if (p) this.#drawPicture(ctx, p, {x0: cx0, y0: cy0, x1: cx1, y1: cy1});
    ctx.restore();
  }

  #drawPicture(ctx, p, clip) {
    const z = this.#zoom;
    const at = this.origin;
    const px0 = Math.max(0, Math.floor((clip.x0 - at.x) / z));
    const py0 = Math.max(0, Math.floor((clip.y0 - at.y) / z));
    const px1 = Math.min(p.width, Math.ceil((clip.x1 - at.x) / z));
    const py1 = Math.min(p.height, Math.ceil((clip.y1 - at.y) / z));
    if (px1 <= px0 || py1 <= py0) return;
    const sx = at.x + px0 * z;
    const sy = at.y + py0 * z;
    const sw = (px1 - px0) * z;
    const sh = (py1 - py0) * z;
    this.#pattern.setTransform(new DOMMatrix().translate(at.x, at.y));
    ctx.fillStyle = this.#pattern;
    ctx.fillRect(sx, sy, sw, sh);
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(this.#offscreen, px0, py0, px1 - px0, py1 - py0, sx, sy, sw, sh);
    if (this.#preview) this.#drawPreview(ctx, this.#preview, at, z);
    if (this.#grid && z >= kGridFromZoom) {
      ctx.fillStyle = 'rgba(0, 0, 0, 0.18)';
      for (let x = px0; x <= px1; ++x) ctx.fillRect(at.x + x * z, sy, 1, sh);
      for (let y = py0; y <= py1; ++y) ctx.fillRect(sx, at.y + y * z, sw, 1);
    }
    if (this.#cursor) {
      const c = this.#cursor;
      ctx.strokeStyle = '#ff3d00';
      ctx.lineWidth = 2;
      ctx.strokeRect(at.x + c.x * z + 1, at.y + c.y * z + 1, Math.max(1, z - 2), Math.max(1, z - 2));
    }
  }

  #drawPreview(ctx, shape, at, z) {
    ctx.fillStyle = `#${shape.color.toString(16).padStart(6, '0')}`;
    const cell = (x, y, w = 1, h = 1) => ctx.fillRect(at.x + x * z, at.y + y * z, w * z, h * z);
    if (shape.kind === 'line') {
      for (const [x, y] of linePixels(shape.x0, shape.y0, shape.x1, shape.y1)) cell(x, y);
      return;
    }
    const x = Math.min(shape.x0, shape.x1);
    const y = Math.min(shape.y0, shape.y1);
    const w = Math.abs(shape.x1 - shape.x0) + 1;
    const h = Math.abs(shape.y1 - shape.y0) + 1;
    if (shape.filled || w <= 2 || h <= 2) {
      cell(x, y, w, h);
    } else {
      cell(x, y, w, 1);
      cell(x, y + h - 1, w, 1);
      cell(x, y + 1, 1, h - 2);
      cell(x + w - 1, y + 1, 1, h - 2);
    }
  }
}
