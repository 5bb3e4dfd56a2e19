// Statement to image: a pasted DIMGROB_P or ICON statement read into the
// picture as the editor reads it, and the picture offered as PNG or BMP.

import * as tessaline from './tessaline.js';
import {download} from './output.js';

export class StatementPanel {
  #store;
  #transparent;
  #el;

  // `transparent()` gives the colour a transparent pixel of the statement
  // takes in the picture.
  constructor(store, transparent) {
    this.#store = store;
    this.#transparent = transparent;
    const $ = (id) => document.getElementById(id);
    this.#el = {
      input: $('statement-input'), read: $('read-statement'), readError: $('read-error'),
      png: $('download-png'), bmp: $('download-bmp'), downloadError: $('download-error'),
    };
    this.#el.read.addEventListener('click', () => this.read());
    this.#el.png.addEventListener('click', () => this.#download('png'));
    this.#el.bmp.addEventListener('click', () => this.#download('bmp'));
  }

  read() {
    const el = this.#el;
    el.readError.textContent = '';
    const text = el.input.value;
    if (text.trim() === '') {
      el.readError.textContent = 'Paste a DIMGROB_P or ICON statement first';
      return;
    }
    if (!this.#store.confirmDrop()) return;
    try {
      const picture = tessaline.Picture.fromStatement(text, {transparent: this.#transparent()});
      this.#store.replace(picture, 'statement');
    } catch (error) {
      el.readError.textContent = error.message;
    }
  }

  #download(format) {
    const el = this.#el;
    el.downloadError.textContent = '';
    const picture = this.#store.picture;
    try {
      if (!picture) throw new Error('There is no picture yet');
      const bytes = picture.file(format);
      download(bytes, `${this.#store.name}.${format}`, format === 'png' ? 'image/png' : 'image/bmp');
      this.#store.markSaved();
    } catch (error) {
      el.downloadError.textContent = error.message;
    }
  }
}
