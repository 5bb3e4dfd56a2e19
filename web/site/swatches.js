// The swatches: sixteen colours the user may change, kept in localStorage,
// and the transparent one, which is the converter's transparent colour.
// A left click gives the left pen the swatch's colour, a right click the
// right pen; a double click or "Edit swatch" changes the swatch.

import {colorFromHex, hexFromColor} from './output.js';

export const kStorageKey = 'tessaline.swatches';
export const kDefaultSwatches = [
  0x000000, 0xFFFFFF, 0xA0A0A0, 0x555555, 0x800000, 0x008000, 0x808000, 0x000080,
  0x800080, 0x008080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
];

// The saved swatches, or the defaults where nothing usable was saved (a
// hand-edited or older entry must not break the page).
export function loadSwatches(storage) {
  let saved = null;
  try {
    saved = JSON.parse(storage.getItem(kStorageKey));
  } catch {
    saved = null;
  }
  return kDefaultSwatches.map((fallback, i) => {
    const text = Array.isArray(saved) ? saved[i] : undefined;
    return typeof text === 'string' && /^#[0-9A-Fa-f]{6}$/.test(text) ? colorFromHex(text) : fallback;
  });
}

export function saveSwatches(storage, colors) {
  try {
    storage.setItem(kStorageKey, JSON.stringify(colors.map(hexFromColor)));
  } catch {
    // Storage full or refused (a private window): the swatches last for
    // this visit only.
  }
}

export class Swatches extends EventTarget {
  #colors;
  #transparent = 0xFEFFFF;
  #buttons = [];
  #transparentButton;
  #editor;
  #editing = -1;  // the swatch the colour input is changing; 16 is the transparent one
  #chosen = 0;

  constructor(container, editButton, colorInput) {
    super();
    this.#colors = loadSwatches(window.localStorage);
    this.#editor = colorInput;
    for (let i = 0; i <= this.#colors.length; ++i) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'swatch';
      button.addEventListener('click', () => this.#pick(i, 'left'));
      button.addEventListener('contextmenu', (event) => {
        event.preventDefault();
        this.#pick(i, 'right');
      });
      button.addEventListener('dblclick', () => this.#edit(i));
      button.addEventListener('keydown', (event) => {
        if ((event.key === 'Enter' || event.key === ' ') && event.shiftKey) {
          event.preventDefault();
          this.#pick(i, 'right');
        } else if (event.key === 'e' || event.key === 'E') {
          event.preventDefault();
          this.#edit(i);
        }
      });
      container.append(button);
      if (i < this.#colors.length) this.#buttons.push(button);
      else this.#transparentButton = button;
    }
    this.#transparentButton.classList.add('transparent');
    editButton.addEventListener('click', () => this.#edit(this.#chosen));
    colorInput.addEventListener('input', () => this.#edited());
    colorInput.addEventListener('change', () => this.#edited());
    this.#paint();
  }

  get colors() { return [...this.#colors]; }
  get transparent() { return this.#transparent; }

  set transparent(color) {
    this.#transparent = color;
    this.#paint();
  }

  #colorOf(i) {
    return i < this.#colors.length ? this.#colors[i] : this.#transparent;
  }

  #pick(i, button) {
    this.#chosen = i;
    this.dispatchEvent(new CustomEvent('pick', {detail: {button, color: this.#colorOf(i)}}));
  }

  #edit(i) {
    this.#chosen = i;
    this.#editing = i;
    this.#editor.value = hexFromColor(this.#colorOf(i)).toLowerCase();
    // The picker opens from a click; a hidden input still takes it.
    if (typeof this.#editor.showPicker === 'function') {
      try {
        this.#editor.showPicker();
        return;
      } catch {
        // not allowed without a user gesture: fall back to click()
      }
    }
    this.#editor.click();
  }

  #edited() {
    const i = this.#editing;
    if (i < 0) return;
    const color = colorFromHex(this.#editor.value);
    if (i < this.#colors.length) {
      this.#colors[i] = color;
      saveSwatches(window.localStorage, this.#colors);
      this.#paint();
    } else {
      // The transparent swatch is the converter's option; the page sets
      // both from the event.
      this.dispatchEvent(new CustomEvent('transparent', {detail: color}));
    }
  }

  #paint() {
    this.#buttons.forEach((button, i) => {
      const hex = hexFromColor(this.#colors[i]);
      button.style.setProperty('--swatch', hex);
      button.title = `${hex}: click for the left pen, right-click for the right pen, double-click to change`;
      button.setAttribute('aria-label', `Swatch ${i + 1}, ${hex}`);
    });
    const hex = hexFromColor(this.#transparent);
    const t = this.#transparentButton;
    t.style.setProperty('--swatch', hex);
    t.title = `Transparent (${hex}): pixels of this colour are transparent in the statements`;
    t.setAttribute('aria-label', `Transparent swatch, ${hex}`);
  }
}
