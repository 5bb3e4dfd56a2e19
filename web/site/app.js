// Starts the page once the converter's WebAssembly is up, and ties the
// panels together around the one picture.

import * as tessaline from './tessaline.js';
import {PictureStore} from './picture-store.js';
import {ConvertPanel} from './convert-panel.js';
import {StatementPanel} from './statement-panel.js';
import {PictureView} from './view.js';
import {Swatches} from './swatches.js';
import {Editor} from './editor.js';

async function start() {
  const loading = document.getElementById('loading');
  try {
    await tessaline.ready;
  } catch (error) {
    loading.textContent = `The converter could not start: ${error.message}`;
    loading.setAttribute('role', 'alert');
    return;
  }
  const $ = (id) => document.getElementById(id);
  const store = new PictureStore();
  const convert = new ConvertPanel(store);
  const view = new PictureView($('view-scroll'), $('picture-canvas'), $('view-space'));
  const editor = new Editor(store, view, convert);
  const swatches = new Swatches($('swatches'), $('edit-swatch'), $('swatch-color'));
  new StatementPanel(store, () => convert.options.transparentColor);

  const setTransparent = (color) => {
    swatches.transparent = color;
    editor.transparent = color;
  };
  setTransparent(convert.options.transparentColor);
  convert.addEventListener('transparent', (event) => setTransparent(event.detail));
  swatches.addEventListener('transparent', (event) => convert.setTransparent(event.detail));
  swatches.addEventListener('pick', (event) => editor.setPen(event.detail.button, event.detail.color));

  // Something to paint on from the start.
  store.replace(new tessaline.Picture(16, 16, 0xFFFFFF), 'picture');
  loading.textContent = '';
  document.body.classList.add('ready');
}

start();
