// The editor: tools, pens, undo, zoom and New, working on the store's
// picture through the C++ drawing calls and showing it in the view.
//
// Which pen a pointer paints with is decided in one place (penOf): the
// right button takes the right pen, everything else (the left button, a
// touch, a stylus) the left one.

import * as tessaline from './tessaline.js';
import {colorFromHex, hexFromColor} from './output.js';
import {kGridFromZoom} from './view.js';

export const kMaxSide = 8192;

const kToolKeys = {p: 'pen', b: 'pen', g: 'fill', l: 'line', r: 'rectangle', i: 'eyedropper'};

export function penOf(event) {
  if (event.pointerType === 'touch') return 'left';
  if (event.button === 2) return 'right';
  if (event.button === 0) return 'left';
  return null;  // the middle button and others paint nothing
}

// The width and height typed for New, or the message for what is wrong.
export function newPictureSize(widthText, heightText) {
  const parse = (text) => (/^\s*\d+\s*$/.test(text) ? Number(text) : NaN);
  const width = parse(widthText);
  const height = parse(heightText);
  const ok = (n) => Number.isInteger(n) && n >= 1 && n <= kMaxSide;
  if (!ok(width) || !ok(height)) {
    return {error: `Width and height take whole numbers from 1 to ${kMaxSide}`};
  }
  return {width, height};
}

function typingIn(target) {
  return target instanceof HTMLElement &&
    (target.isContentEditable || target.matches('input:not([type=button]):not([type=checkbox]):not([type=radio]):not([type=color]), textarea, select'));
}

export class Editor {
  #store;
  #view;
  #convert;
  #el;
  #tool = 'pen';
  #pens = {left: 0x000000, right: 0xFFFFFF};
  #transparent = 0xFEFFFF;
  // The pointer or key drag in progress: {pen, color, start, last, pointerId}.
  #stroke = null;

  constructor(store, view, convertPanel) {
    this.#store = store;
    this.#view = view;
    this.#convert = convertPanel;
    const $ = (id) => document.getElementById(id);
    this.#el = {
      canvas: $('picture-canvas'), scroller: $('view-scroll'), undo: $('undo'), redo: $('redo'),
      zoomIn: $('zoom-in'), zoomOut: $('zoom-out'), zoomLevel: $('zoom-level'), grid: $('grid'),
      newWidth: $('new-width'), newHeight: $('new-height'), newPicture: $('new-picture'),
      writeDimgrob: $('write-dimgrob'), writeIcon: $('write-icon'), penLeft: $('pen-left'),
      penRight: $('pen-right'), error: $('editor-error'), status: $('view-status'),
      tools: [...document.querySelectorAll('.tool[data-tool]')],
    };
    this.#wire();
    store.addEventListener('picture', () => this.#pictureReplaced());
  }

  get tool() { return this.#tool; }

  set tool(name) {
    this.#cancelStroke();
    this.#tool = name;
    for (const button of this.#el.tools) button.setAttribute('aria-pressed', String(button.dataset.tool === name));
    this.#el.canvas.dataset.tool = name;
  }

  setPen(pen, color) {
    this.#pens[pen] = color;
    const input = pen === 'left' ? this.#el.penLeft : this.#el.penRight;
    input.value = hexFromColor(color).toLowerCase();
    this.#markTransparentPens();
  }

  set transparent(color) {
    this.#transparent = color;
    const p = this.#store.picture;
    if (p && p.transparent !== color) {
      p.transparent = color;
      this.#view.updateAll();
    }
    this.#markTransparentPens();
  }

  undo() { this.#history('undo'); }
  redo() { this.#history('redo'); }

  #wire() {
    const el = this.#el;
    for (const button of el.tools) button.addEventListener('click', () => { this.tool = button.dataset.tool; });
    el.undo.addEventListener('click', () => this.undo());
    el.redo.addEventListener('click', () => this.redo());
    el.zoomIn.addEventListener('click', () => this.#zoom(+1));
    el.zoomOut.addEventListener('click', () => this.#zoom(-1));
    el.grid.addEventListener('change', () => { this.#view.grid = el.grid.checked; this.#showZoom(); });
    el.newPicture.addEventListener('click', () => this.#newPicture());
    el.writeDimgrob.addEventListener('click', () => this.#write('dimgrob'));
    el.writeIcon.addEventListener('click', () => this.#write('icon'));
    el.penLeft.addEventListener('input', () => this.setPen('left', colorFromHex(el.penLeft.value)));
    el.penRight.addEventListener('input', () => this.setPen('right', colorFromHex(el.penRight.value)));

    const canvas = el.canvas;
    canvas.addEventListener('pointerdown', (event) => this.#pointerDown(event));
    canvas.addEventListener('pointermove', (event) => this.#pointerMove(event));
    canvas.addEventListener('pointerup', (event) => this.#pointerUp(event));
    canvas.addEventListener('pointercancel', () => this.#cancelStroke());
    canvas.addEventListener('lostpointercapture', (event) => {
      if (this.#stroke && this.#stroke.pointerId === event.pointerId) this.#finishStroke(this.#stroke.last, event);
    });
    canvas.addEventListener('pointerleave', () => { if (!this.#stroke) this.#showStatus(null); });
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    canvas.addEventListener('keydown', (event) => this.#canvasKey(event));
    // The cursor shows only when the keyboard brought the focus: a click
    // focuses the canvas too, and must not move the view.
    canvas.addEventListener('focus', () => {
      if (!this.#view.cursor && this.#store.picture && canvas.matches(':focus-visible')) {
        this.#view.cursor = this.#view.middlePixel();
      }
    });
    canvas.addEventListener('blur', () => { this.#view.cursor = null; });
    el.scroller.addEventListener('wheel', (event) => {
      if (!event.ctrlKey) return;
      event.preventDefault();  // the browser's own page zoom
      this.#zoom(event.deltaY < 0 ? +1 : -1, event.clientX, event.clientY);
    }, {passive: false});
    document.addEventListener('keydown', (event) => this.#pageKey(event));
    window.addEventListener('beforeunload', (event) => {
      if (!this.#store.unsaved) return;
      event.preventDefault();
      event.returnValue = '';
    });
  }

  #pageKey(event) {
    if (event.defaultPrevented || typingIn(event.target)) return;
    const key = event.key.toLowerCase();
    const ctrl = event.ctrlKey || event.metaKey;
    if (ctrl && !event.altKey) {
      if (key === 'z' && !event.shiftKey) this.undo();
      else if ((key === 'z' && event.shiftKey) || (key === 'y' && !event.shiftKey)) this.redo();
      else return;
      event.preventDefault();
      return;
    }
    if (event.altKey || ctrl) return;
    if (key === '+' || key === '=') this.#zoom(+1);
    else if (key === '-' || key === '_') this.#zoom(-1);
    else if (kToolKeys[key] && !event.shiftKey) this.tool = kToolKeys[key];
    else if (key === 'escape' && this.#stroke) this.#cancelStroke();
    else return;
    event.preventDefault();
  }

  // Arrow keys move the cursor pixel; Space or Enter does what a click
  // there would (Shift: with the right pen). Line and Rectangle take two
  // presses: the start, then the end.
  #canvasKey(event) {
    const view = this.#view;
    const p = this.#store.picture;
    if (!p || event.ctrlKey || event.metaKey || event.altKey) return;
    const steps = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]};
    const cursor = view.cursor || view.middlePixel();
    if (steps[event.key]) {
      const [dx, dy] = steps[event.key];
      const next = {
        x: Math.min(p.width - 1, Math.max(0, cursor.x + dx)),
        y: Math.min(p.height - 1, Math.max(0, cursor.y + dy)),
      };
      view.cursor = next;
      if (this.#stroke) this.#moveStroke(next, event);
      this.#showStatus(next);
      event.preventDefault();
      return;
    }
    if (event.key !== ' ' && event.key !== 'Enter') return;
    event.preventDefault();
    const pen = event.shiftKey ? 'right' : 'left';
    if (this.#stroke) {
      this.#finishStroke(cursor, event);
      return;
    }
    this.#startStroke(cursor, pen, event, null);
    if (this.#stroke && this.#tool === 'pen') this.#finishStroke(cursor, event);
  }

  #pointerDown(event) {
    const pen = penOf(event);
    if (!pen || !this.#store.picture || this.#stroke) return;
    event.preventDefault();
    const pixel = this.#view.pixelAtClient(event.clientX, event.clientY);
    this.#view.cursor = null;
    this.#el.canvas.focus({preventScroll: true});
    this.#startStroke(pixel, pen, event, event.pointerId);
    if (this.#stroke) this.#el.canvas.setPointerCapture(event.pointerId);
  }

  #pointerMove(event) {
    const pixel = this.#view.pixelAtClient(event.clientX, event.clientY);
    this.#showStatus(this.#view.contains(pixel) ? pixel : null);
    const stroke = this.#stroke;
    if (!stroke || stroke.pointerId !== event.pointerId) return;
    // Fast strokes deliver several positions per event; each is joined to
    // the last so the stroke stays solid.
    const events = typeof event.getCoalescedEvents === 'function' ? event.getCoalescedEvents() : [];
    for (const e of events.length ? events : [event]) {
      this.#moveStroke(this.#view.pixelAtClient(e.clientX, e.clientY), event);
    }
  }

  #pointerUp(event) {
    const stroke = this.#stroke;
    if (!stroke || stroke.pointerId !== event.pointerId) return;
    this.#finishStroke(this.#view.pixelAtClient(event.clientX, event.clientY), event);
    if (this.#el.canvas.hasPointerCapture(event.pointerId)) this.#el.canvas.releasePointerCapture(event.pointerId);
  }

  #startStroke(pixel, pen, event, pointerId) {
    const p = this.#store.picture;
    const color = this.#pens[pen];
    const inside = this.#view.contains(pixel);
    if (event.altKey || this.#tool === 'eyedropper') {
      if (inside) this.setPen(pen, p.pixel(pixel.x, pixel.y));
      return;
    }
    if (this.#tool === 'fill') {
      if (inside) this.#draw(() => p.fill(pixel.x, pixel.y, color));
      return;
    }
    if (this.#tool === 'pen' && !inside) return;
    this.#stroke = {pen, color, start: pixel, last: pixel, pointerId, picture: p};
    if (this.#tool === 'pen') {
      p.begin();
      this.#draw(() => p.pen(pixel.x, pixel.y, color));
    } else {
      this.#showPreview(pixel, event);
    }
  }

  #moveStroke(pixel, event) {
    const stroke = this.#stroke;
    if (pixel.x === stroke.last.x && pixel.y === stroke.last.y) return;
    const from = stroke.last;
    stroke.last = pixel;
    if (this.#tool === 'pen') {
      const p = this.#store.picture;
      this.#draw(() => p.line(from.x, from.y, pixel.x, pixel.y, stroke.color));
    } else {
      this.#showPreview(pixel, event);
    }
  }

  #finishStroke(pixel, event) {
    const stroke = this.#stroke;
    if (!stroke) return;
    if (this.#tool === 'pen') {
      if (pixel.x !== stroke.last.x || pixel.y !== stroke.last.y) this.#moveStroke(pixel, event);
      this.#stroke = null;
      stroke.picture.end();
      this.#showHistory();
      return;
    }
    this.#stroke = null;
    this.#view.preview = null;
    const p = this.#store.picture;
    const {start, color} = stroke;
    if (this.#tool === 'line') {
      this.#draw(() => p.line(start.x, start.y, pixel.x, pixel.y, color));
    } else if (this.#tool === 'rectangle') {
      this.#draw(() => p.rectangle(start.x, start.y, pixel.x, pixel.y, color, event.shiftKey));
    }
  }

  #cancelStroke() {
    const stroke = this.#stroke;
    if (!stroke) return;
    this.#stroke = null;
    if (this.#tool === 'pen') {
      // What the stroke painted stays, as one undo step.
      stroke.picture.end();
      this.#showHistory();
    }
    this.#view.preview = null;
  }

  #showPreview(pixel, event) {
    const stroke = this.#stroke;
    this.#view.preview = {
      kind: this.#tool === 'line' ? 'line' : 'rectangle',
      x0: stroke.start.x, y0: stroke.start.y, x1: pixel.x, y1: pixel.y,
      color: stroke.color, filled: event.shiftKey,
    };
  }

  // Runs one drawing call and shows what it changed.
  #draw(call) {
    this.#el.error.textContent = '';
    try {
      call();
    } catch (error) {
      this.#el.error.textContent = error.message;
    }
    const rect = this.#store.picture.changed();
    if (rect) {
      this.#view.update(rect);
      this.#store.markEdited();
    }
    if (!this.#stroke) this.#showHistory();
  }

  #history(which) {
    const p = this.#store.picture;
    if (!p || this.#stroke) return;
    const done = which === 'undo' ? p.undo() : p.redo();
    if (done) {
      this.#view.update(p.changed());
      this.#store.markEdited();
    }
    this.#showHistory();
  }

  #showHistory() {
    const p = this.#store.picture;
    this.#el.undo.disabled = !p || !p.canUndo;
    this.#el.redo.disabled = !p || !p.canRedo;
  }

  #zoom(direction, clientX, clientY) {
    if (!this.#store.picture) return;
    this.#view.stepZoom(direction, clientX, clientY);
    this.#showZoom();
  }

  #showZoom() {
    const zoom = this.#view.zoom;
    this.#el.zoomLevel.value = `${zoom}×`;
    this.#el.zoomIn.disabled = zoom >= 32;
    this.#el.zoomOut.disabled = zoom <= 1;
    this.#el.grid.parentElement.classList.toggle('grid-hidden', zoom < kGridFromZoom);
  }

  #newPicture() {
    const el = this.#el;
    el.error.textContent = '';
    const size = newPictureSize(el.newWidth.value, el.newHeight.value);
    if (size.error) {
      el.error.textContent = size.error;
      return;
    }
    if (!this.#store.confirmDrop()) return;
    try {
      this.#store.replace(new tessaline.Picture(size.width, size.height, 0xFFFFFF), 'picture');
    } catch (error) {
      el.error.textContent = error.message;
    }
  }

  #write(format) {
    const p = this.#store.picture;
    const el = this.#el;
    el.error.textContent = '';
    if (!p) return;
    const options = this.#convert.options;
    try {
      const text = format === 'icon'
        ? p.icon({name: options.iconName})
        : p.dimgrob({crlf: options.crlfChecked, name: options.graphic});
      this.#convert.showStatement(text, this.#store.name);
      this.#store.markSaved();
    } catch (error) {
      el.error.textContent = error.message;
    }
  }

  #pictureReplaced() {
    this.#cancelStroke();
    const p = this.#store.picture;
    if (p.transparent !== this.#transparent) p.transparent = this.#transparent;
    p.changed();  // the view reads the whole picture now
    this.#view.setPicture(p);
    this.#el.newWidth.value = p.width;
    this.#el.newHeight.value = p.height;
    this.#showZoom();
    this.#showHistory();
    this.#showStatus(null);
  }

  #markTransparentPens() {
    this.#el.penLeft.classList.toggle('is-transparent', this.#pens.left === this.#transparent);
    this.#el.penRight.classList.toggle('is-transparent', this.#pens.right === this.#transparent);
  }

  #showStatus(pixel) {
    const p = this.#store.picture;
    if (!p) {
      this.#el.status.textContent = '';
      return;
    }
    let text = `${p.width} × ${p.height} pixels`;
    if (pixel) {
      const color = p.pixel(pixel.x, pixel.y);
      text += `, (${pixel.x}, ${pixel.y}) ${hexFromColor(color)}${color === p.transparent ? ' transparent' : ''}`;
    }
    this.#el.status.textContent = text;
  }
}
