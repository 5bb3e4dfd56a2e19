// Image to statement: the file input and drops, the converter's options,
// the statement shown with Copy and Download.

import * as tessaline from './tessaline.js';
import {copyText, download, colorFromHex, hexFromColor, printableName} from './output.js';
import {fileStem} from './picture-store.js';

// Past this size the text area gets only the statement's first lines: a
// textarea holding tens of megabytes makes the whole page crawl. Copy and
// Download still give all of it.
export const kShownLimit = 1 << 20;
const kShownHead = 64 * 1024;

// The converter's ICON names: letters, digits and the underscore.
const kIconName = /^[A-Za-z0-9_]{1,32}$/;

export function iconNameError(name) {
  return kIconName.test(name) ? '' : `The ICON name takes 1 to 32 letters, digits or underscores, not '${name}'`;
}

// What the text area shows of a long statement: its first lines, cut inside a
// line only when the first line alone is longer than the head (an ICON is
// one line).
export function shownPart(text, byteLength) {
  if (byteLength <= kShownLimit) return text;
  let head = text.slice(0, kShownHead);
  const lastBreak = head.lastIndexOf('\n');
  if (lastBreak > 0) head = head.slice(0, lastBreak + 1);
  else head += '\n';
  return `${head}... (${byteLength} bytes in all; Copy and Download give all of it)`;
}

export class ConvertPanel extends EventTarget {
  #store;
  #text = '';
  #fileName = 'statement.txt';
  // The files the shown statements came from, converted again when an
  // option changes; null when the text came from the picture.
  #files = null;
  // The transparent colour the editor's picture was opened with.
  #openedWith = null;
  #opening = false;
  #el;

  constructor(store) {
    super();
    this.#store = store;
    const $ = (id) => document.getElementById(id);
    this.#el = {
      file: $('image-file'), error: $('convert-error'), transparent: $('transparent-color'),
      transparentText: $('transparent-text'), crlf: $('crlf'), dimgrob: $('format-dimgrob'),
      icon: $('format-icon'), graphic: $('graphic-name'), iconName: $('icon-name'),
      iconNameError: $('icon-name-error'), text: $('statement-text'), note: $('statement-note'),
      copy: $('copy-statement'), download: $('download-statement'), copyStatus: $('copy-status'),
      dropZone: $('drop-zone'),
    };
    const el = this.#el;
    // A picture from elsewhere (New, a statement) is not the files' own.
    store.addEventListener('picture', () => { if (!this.#opening) this.#openedWith = null; });
    el.file.addEventListener('change', () => {
      if (el.file.files.length) this.convertFiles([...el.file.files]);
    });
    this.#listenForDrops();
    for (const input of [el.crlf, el.dimgrob, el.icon, el.graphic]) {
      input.addEventListener('change', () => this.#optionsChanged());
    }
    el.iconName.addEventListener('input', () => this.#optionsChanged());
    el.transparent.addEventListener('input', () => this.#transparentChanged());
    el.transparent.addEventListener('change', () => this.#optionsChanged());
    el.copy.addEventListener('click', () => this.#copy());
    el.download.addEventListener('click', () => this.#download());
    this.#formatChanged();
  }

  get options() {
    const el = this.#el;
    const format = el.icon.checked ? 'icon' : 'dimgrob';
    return {
      format,
      transparent: el.transparent.value.toUpperCase(),
      transparentColor: colorFromHex(el.transparent.value),
      crlf: format === 'dimgrob' && el.crlf.checked,
      // The box itself, for the editor's Write DIMGROB_P whatever the format.
      crlfChecked: el.crlf.checked,
      graphic: el.graphic.value,
      iconName: el.iconName.value,
    };
  }

  // The whole statement, as Copy and Download give it.
  get statement() { return this.#text; }

  setTransparent(color) {
    this.#el.transparent.value = hexFromColor(color).toLowerCase();
    this.#transparentChanged();
    this.#optionsChanged();
  }

  // Shows `text` as the statement; `stem` names the downloaded file.
  showStatement(text, stem, files = null) {
    this.#text = text;
    this.#files = files;
    this.#fileName = `${stem}.txt`;
    const bytes = new Blob([text]).size;
    const el = this.#el;
    el.text.value = shownPart(text, bytes);
    el.note.textContent = bytes > kShownLimit ? `The statement is ${bytes} bytes; only its first lines are shown.` : '';
    el.copy.disabled = el.download.disabled = text === '';
    el.copyStatus.textContent = '';
  }

  // Converts the files in order, each statement after its "// NAME" line
  // when there are several, and each frame of a sprite file after its
  // "// NAME frame N" line, as the converter's batch prints them. A bad
  // file gets its error line and the others are still done. The last file
  // read opens in the editor.
  async convertFiles(files) {
    const el = this.#el;
    el.error.textContent = '';
    const options = this.options;
    if (options.format === 'icon' && iconNameError(options.iconName)) {
      this.#showIconNameError();
      return;
    }
    const contents = await Promise.all(files.map(async (file) => {
      try {
        return {file, bytes: new Uint8Array(await file.arrayBuffer())};
      } catch (error) {
        return {file, failure: error.message || 'The file cannot be read'};
      }
    }));
    const {text, errors} = this.#statementsOf(contents, options);
    el.error.textContent = errors.join('\n');
    this.showStatement(text, fileStem(files[0].name), contents);
    this.#openLastPicture(contents, options);
  }

  #statementsOf(contents, options) {
    const several = contents.length > 1;
    const lineBreak = options.crlf ? '\r\n' : '\n';
    const pieces = [];
    const errors = [];
    for (const {file, bytes, failure} of contents) {
      try {
        if (failure) throw new Error(failure);
        if (bytes.length === 0) throw new Error('The file is empty');
        const document = printableName(file.name);
        const statement = options.format === 'icon'
          ? tessaline.icon(bytes, {transparent: options.transparent, name: options.iconName, document})
          : tessaline.dimgrob(bytes, {transparent: options.transparent, crlf: options.crlf, name: options.graphic,
            document});
        // A sprite's frames have comment lines of their own.
        if (several && tessaline.lastFrames() === 0) pieces.push(`// ${document}${lineBreak}`);
        pieces.push(statement);
      } catch (error) {
        errors.push(`${file.name}: ${error.message}`);
      }
    }
    return {text: pieces.join(''), errors};
  }

  #openLastPicture(contents, options) {
    if (!this.#store.confirmDrop('The picture has changes not yet written or downloaded. Open the file in its place?')) return;
    for (let i = contents.length - 1; i >= 0; --i) {
      const {file, bytes} = contents[i];
      if (!bytes || bytes.length === 0) continue;
      try {
        const picture = tessaline.Picture.fromFile(bytes, {transparent: options.transparentColor});
        this.#opening = true;
        this.#store.replace(picture, fileStem(file.name));
        this.#opening = false;
        this.#openedWith = options.transparentColor;
        return;
      } catch {
        // Its error line is shown already; the one before it may open.
      }
    }
  }

  #listenForDrops() {
    const zone = this.#el.dropZone;
    let depth = 0;  // dragenter and dragleave come for every child crossed
    const hasFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes('Files');
    document.addEventListener('dragenter', (event) => {
      if (!hasFiles(event)) return;
      depth += 1;
      zone.classList.add('dragging');
    });
    document.addEventListener('dragleave', () => {
      depth = Math.max(0, depth - 1);
      if (depth === 0) zone.classList.remove('dragging');
    });
    document.addEventListener('dragover', (event) => {
      if (!hasFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('drop', (event) => {
      depth = 0;
      zone.classList.remove('dragging');
      const files = event.dataTransfer ? [...event.dataTransfer.files] : [];
      if (!files.length) return;
      event.preventDefault();
      this.convertFiles(files);
    });
  }

  #formatChanged() {
    const el = this.#el;
    const icon = el.icon.checked;
    el.graphic.disabled = icon;
    el.crlf.disabled = icon;
    el.iconName.disabled = !icon;
    if (!icon) el.iconNameError.textContent = '';
  }

  #showIconNameError() {
    this.#el.iconNameError.textContent = iconNameError(this.#el.iconName.value);
    return this.#el.iconNameError.textContent !== '';
  }

  #transparentChanged() {
    const color = colorFromHex(this.#el.transparent.value);
    this.#el.transparentText.value = hexFromColor(color);
    this.dispatchEvent(new CustomEvent('transparent', {detail: color}));
  }

  #optionsChanged() {
    this.#formatChanged();
    const options = this.options;
    if (options.format === 'icon' && this.#showIconNameError()) return;
    this.#el.iconNameError.textContent = '';
    if (!this.#files) return;
    const files = this.#files;
    const {text, errors} = this.#statementsOf(files, options);
    this.#el.error.textContent = errors.join('\n');
    this.showStatement(text, this.#fileName.replace(/\.txt$/, ''), files);
    // A PNG's see-through pixels took the old transparent colour when it
    // was opened: opened again, the picture matches its statement. Changes
    // painted on it since are kept instead.
    if (this.#openedWith !== null && options.transparentColor !== this.#openedWith && !this.#store.unsaved) {
      this.#openLastPicture(files, options);
    }
  }

  async #copy() {
    const status = this.#el.copyStatus;
    try {
      await copyText(this.#text);
      status.textContent = 'Copied.';
    } catch (error) {
      status.textContent = '';
      this.#el.error.textContent = error.message;
    }
  }

  #download() {
    download(this.#text, this.#fileName, 'text/plain');
    if (this.#files === null) this.#store.markSaved();
  }
}
