// The page driven as a user would drive it, in headless Chromium: the file
// input and a drop, the converter's options, Copy and Download, a statement
// read into the picture, strokes, a fill, undo and redo, New, the swatches
// kept across a reload. Results are read back through the picture (Write
// DIMGROB_P, then the statement read by the page's own hooks), not from the
// screen, except for one look at the canvas.

import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {startHarness} from './harness.mjs';
import {makePng} from './png-writer.mjs';

// --- small picture files made here, so each test shows its own pixels ---

// A 24-bit bottom-up BMP of rows of 0xRRGGBB.
function bmp(rows) {
  const height = rows.length;
  const width = rows[0].length;
  const stride = (width * 3 + 3) & ~3;
  const size = 54 + stride * height;
  const out = Buffer.alloc(size);
  out.write('BM', 0, 'latin1');
  out.writeUInt32LE(size, 2);
  out.writeUInt32LE(54, 10);
  out.writeUInt32LE(40, 14);
  out.writeInt32LE(width, 18);
  out.writeInt32LE(height, 22);
  out.writeUInt16LE(1, 26);
  out.writeUInt16LE(24, 28);
  out.writeUInt32LE(stride * height, 34);
  rows.forEach((row, y) => {
    const at = 54 + (height - 1 - y) * stride;
    row.forEach((c, x) => {
      out[at + x * 3] = c & 0xFF;
      out[at + x * 3 + 1] = (c >> 8) & 0xFF;
      out[at + x * 3 + 2] = c >> 16;
    });
  });
  return out;
}

// An RGBA PNG of rows of [0xRRGGBB, alpha].
function png(rows) {
  return makePng({
    width: rows[0].length, height: rows.length, colorType: 6,
    sample: (x, y) => {
      const [c, a] = rows[y][x];
      return [c >> 16, (c >> 8) & 0xFF, c & 0xFF, a];
    },
  });
}

const W = 0xFFFFFF;
const K = 0x000000;
const R = 0xFF0000;
const T = 0xFEFFFF;  // the default transparent colour
const M = 0xFF00FF;
// Black, white / red, transparent: the four kinds of calculator pixel.
const fourBmp = bmp([[K, W], [R, T]]);
const magentaBmp = bmp([[M, K, M]]);
const alphaPng = png([[[R, 255], [K, 0], [W, 127]], [[K, 255], [W, 128], [R, 255]]]);
const badBmp = Buffer.from('BM this is no picture at all');

// --- the page ---

let harness;

before(async () => {
  harness = await startHarness();
});

after(async () => {
  await harness?.close();
});

// A fresh page (its own storage and clipboard permissions) at the
// window size the layout is made for.
async function openPage({clipboard = false} = {}) {
  const context = await harness.browser.newContext({viewport: {width: 1280, height: 900}, acceptDownloads: true});
  if (clipboard) await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: harness.base});
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  await page.goto(`${harness.base}/index.html`);
  await page.waitForFunction(() => document.body.classList.contains('ready'));
  return {page, context, problems};
}

async function closePage({context, problems}) {
  await context.close();
  assert.deepEqual(problems, [], 'the page reported errors');
}

const fileOf = (name, buffer, mimeType = 'application/octet-stream') => ({name, mimeType, buffer});

// What the page's hooks make of the files, as the converter's batch
// prints it: each statement after its "// NAME" line.
async function expectedBatch(page, files, options, lineBreak = '\n') {
  return page.evaluate(({files, options, lineBreak}) => files.map(({name, bytes}) =>
    `// ${name}${lineBreak}` + window.tessaline.dimgrob(new Uint8Array(bytes), options)).join(''),
  {files: files.map(({name, buffer}) => ({name, bytes: [...buffer]})), options, lineBreak});
}

// The picture's pixels (0xRRGGBB rows), read through Write DIMGROB_P and
// the statement read back by the hooks.
async function picturePixels(page) {
  await page.click('#write-dimgrob');
  const text = await page.inputValue('#statement-text');
  return page.evaluate((text) => {
    const p = window.tessaline.Picture.fromStatement(text);
    try {
      return Array.from({length: p.height}, (_, y) => Array.from({length: p.width}, (_, x) => p.pixel(x, y)));
    } finally {
      p.delete();
    }
  }, text);
}

// The middle of picture pixel (x, y) on the screen, the view scrolled into
// the window first.
async function cell(page, x, y) {
  await page.locator('#picture-canvas').scrollIntoViewIfNeeded();
  return page.evaluate(([x, y]) => {
    const canvas = document.getElementById('picture-canvas');
    const box = canvas.getBoundingClientRect();
    const zoom = Number.parseInt(document.getElementById('zoom-level').value, 10);
    const scroller = document.getElementById('view-scroll');
    const space = document.getElementById('view-space').getBoundingClientRect();
    const left = Math.max(0, Math.floor((scroller.clientWidth - space.width) / 2)) - scroller.scrollLeft;
    const top = Math.max(0, Math.floor((scroller.clientHeight - space.height) / 2)) - scroller.scrollTop;
    return {x: box.left + left + (x + 0.5) * zoom, y: box.top + top + (y + 0.5) * zoom};
  }, [x, y]);
}

// The colour the canvas shows at a point of the window, as [r, g, b].
async function shownAt(page, point) {
  const canvas = page.locator('#picture-canvas');
  const box = await canvas.boundingBox();
  const shot = await canvas.screenshot();
  return page.evaluate(async ([bytes, x, y]) => {
    const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], {type: 'image/png'}));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(image, 0, 0);
    return [...ctx.getImageData(x, y, 1, 1).data.slice(0, 3)];
  }, [[...shot], Math.floor(point.x - box.x), Math.floor(point.y - box.y)]);
}

async function drag(page, from, to, {button = 'left', modifiers = [], steps = 1} = {}) {
  for (const key of modifiers) await page.keyboard.down(key);
  const a = await cell(page, ...from);
  const b = await cell(page, ...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down({button});
  await page.mouse.move(b.x, b.y, {steps});
  await page.mouse.up({button});
  for (const key of modifiers) await page.keyboard.up(key);
}

async function click(page, at, {button = 'left', modifiers = []} = {}) {
  const p = await cell(page, ...at);
  for (const key of modifiers) await page.keyboard.down(key);
  await page.mouse.click(p.x, p.y, {button});
  for (const key of modifiers) await page.keyboard.up(key);
}

async function newPicture(page, width, height) {
  await page.fill('#new-width', String(width));
  await page.fill('#new-height', String(height));
  await page.click('#new-picture');
}

async function downloadOf(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return {name: download.suggestedFilename(), bytes: await readFile(await download.path())};
}

// --- image to statement ---

test('several files: each statement after its comment line, a bad file reported, the others done', async () => {
  const session = await openPage({clipboard: true});
  const {page} = session;
  await page.check('#crlf');
  await page.selectOption('#graphic-name', 'G0');
  const files = [fileOf('four.bmp', fourBmp), fileOf('broken.bmp', badBmp), fileOf('alpha.png', alphaPng)];
  await page.setInputFiles('#image-file', files);
  await page.waitForFunction(() => document.getElementById('statement-text').value !== '');

  const good = [files[0], files[2]];
  const expected = await expectedBatch(page, good, {crlf: true, name: 'G0'}, '\r\n');
  assert.match(expected, /^\/\/ four\.bmp\r\nDIMGROB_P\(G0, 2, 2, \{#80017C007FFF0000:64h \}\);\r\n\/\/ alpha\.png\r\n/);

  const error = await page.textContent('#convert-error');
  assert.match(error, /^broken\.bmp: .+/);
  assert.equal(await page.getAttribute('#convert-error', 'role'), 'alert');
  assert.doesNotMatch(error, /four|alpha/);

  // The text area may show LF for CR LF; Copy and Download give the
  // statement exactly.
  await page.click('#copy-statement');
  await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
  const saved = await downloadOf(page, '#download-statement');
  assert.equal(saved.name, 'four.txt');
  assert.equal(saved.bytes.toString('latin1'), expected);

  // The last file read is in the editor: alpha below 128 took the
  // transparent colour.
  assert.deepEqual(await picturePixels(page), [[R, T, T], [K, W, R]]);
  await closePage(session);
});

test('options: the transparent colour, ICON and its name; a change converts the files again', async () => {
  const session = await openPage();
  const {page} = session;
  await page.setInputFiles('#image-file', [fileOf('magenta.bmp', magentaBmp)]);
  const statement = () => page.inputValue('#statement-text');
  await page.waitForFunction(() => document.getElementById('statement-text').value !== '');
  assert.equal(await statement(), 'DIMGROB_P(G?, 3, 1, {#7C1F00007C1F:64h });\n');
  await page.fill('#transparent-color', '#ff00ff');
  assert.equal(await statement(), 'DIMGROB_P(G?, 3, 1, {#800100008001:64h });\n');
  assert.equal(await page.textContent('#transparent-text'), '#FF00FF');

  await page.check('#format-icon');
  assert.ok(await page.isDisabled('#crlf'));
  await page.fill('#icon-name', 'player_run1');
  const icon = await statement();
  assert.equal(icon, await page.evaluate(
    (b) => window.tessaline.icon(new Uint8Array(b), {transparent: '#FF00FF', name: 'player_run1'}), [...magentaBmp]));
  assert.match(icon, /^ICON player_run1 89504E47[0-9A-F]+;\n$/);

  // A name the converter refuses: said next to the box, the statement kept.
  for (const bad of ['', 'two words', 'x'.repeat(33), 'é']) {
    await page.fill('#icon-name', bad);
    assert.match(await page.textContent('#icon-name-error'), /1 to 32 letters, digits or underscores/);
    assert.equal(await statement(), icon);
  }
  await page.fill('#icon-name', 'x'.repeat(32));
  assert.equal(await page.textContent('#icon-name-error'), '');
  assert.match(await statement(), /^ICON x{32} /);
  await closePage(session);
});

test('a file dropped on the page is converted like a chosen one', async () => {
  const session = await openPage();
  const {page} = session;
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.bmp', {type: 'image/bmp'}));
    const target = document.getElementById('statement-panel');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true, dataTransfer: transfer}));
    }
  }, [...fourBmp]);
  await page.waitForFunction(() => document.getElementById('statement-text').value !== '');
  assert.equal(await page.inputValue('#statement-text'), 'DIMGROB_P(G?, 2, 2, {#80017C007FFF0000:64h });\n');
  assert.equal(await page.evaluate(() => document.getElementById('drop-zone').classList.contains('dragging')), false);
  assert.deepEqual(await picturePixels(page), [[K, W], [R, T]]);
  await closePage(session);
});

test('a statement over 1 MB shows its first lines and its size; Download gives all of it', async () => {
  const session = await openPage();
  const {page} = session;
  const big = bmp(Array.from({length: 512}, (_, y) => Array.from({length: 512}, (_, x) => (x * 977 + y * 131) & 0xFFFFFF)));
  await page.setInputFiles('#image-file', [fileOf('big.bmp', big)]);
  await page.waitForFunction(() => document.getElementById('statement-text').value !== '');
  const shown = await page.inputValue('#statement-text');
  const saved = await downloadOf(page, '#download-statement');
  const whole = saved.bytes.toString('latin1');
  assert.ok(whole.length > 1 << 20);
  assert.ok(whole.startsWith('DIMGROB_P(G?, 512, 512, {#'));
  assert.ok(whole.endsWith('});\n'));
  const [head, tail] = shown.split('... (');
  assert.ok(whole.startsWith(head) && head.endsWith('\n') && head.length < 100_000);
  assert.equal(tail, `${whole.length} bytes in all; Copy and Download give all of it)`);
  await closePage(session);
});

// --- statement to image ---

test('a statement read into the picture, offered as PNG and BMP; a bad one is refused with its message', async () => {
  const session = await openPage();
  const {page} = session;
  const text = 'DIMGROB_P(G?, 3, 1, {#7C0080017FFF:64h });';
  await page.fill('#statement-input', text);
  await page.click('#read-statement');
  assert.equal(await page.textContent('#read-error'), '');
  assert.deepEqual(await picturePixels(page), [[W, T, R]]);

  for (const format of ['png', 'bmp']) {
    const saved = await downloadOf(page, `#download-${format}`);
    assert.equal(saved.name, `statement.${format}`);
    const expected = await page.evaluate(([text, format]) => [...window.tessaline.image(text, format)], [text, format]);
    assert.deepEqual([...saved.bytes], expected);
  }

  await page.fill('#statement-input', 'DIMGROB_P(G?, 9999, 9999, {#0:64h });');
  await page.click('#read-statement');
  assert.match(await page.textContent('#read-error'), /\S/);
  assert.deepEqual(await picturePixels(page), [[W, T, R]], 'a refused statement leaves the picture');
  await closePage(session);
});

// --- the editor ---

test('strokes with each button, a fill, undo and redo; one undo step per stroke', async () => {
  const session = await openPage();
  const {page} = session;
  await newPicture(page, 8, 6);
  // The right pen takes the red swatch (right click), the left stays black.
  await page.click('.swatch[aria-label*="#FF0000"]', {button: 'right'});
  assert.equal(await page.inputValue('#pen-right'), '#ff0000');

  // One move event across the row: the stroke must still be solid.
  await drag(page, [0, 1], [7, 1]);
  await drag(page, [2, 0], [2, 5], {button: 'right'});
  await page.click('.tool[data-tool="fill"]');
  await click(page, [0, 5]);
  const painted = await picturePixels(page);
  const row = (y) => painted[y].map((c) => c.toString(16)).join(' ');
  assert.equal(row(0), 'ffffff ffffff ff0000 ffffff ffffff ffffff ffffff ffffff');
  assert.equal(row(1), '0 0 ff0000 0 0 0 0 0');
  // The fill stops at the red column: 4-connected, from the bottom left.
  assert.equal(row(5), '0 0 ff0000 ffffff ffffff ffffff ffffff ffffff');
  assert.equal(row(2), '0 0 ff0000 ffffff ffffff ffffff ffffff ffffff');

  // The canvas shows the picture: the red column's middle on the screen.
  const seen = await shownAt(page, await cell(page, 2, 3));
  assert.deepEqual(seen, [255, 0, 0]);

  await page.keyboard.press('Control+z');  // the fill
  let now = await picturePixels(page);
  assert.equal(now[5][0], W);
  assert.equal(now[1][2], R);
  await page.keyboard.press('Control+z');  // the whole right stroke at once
  now = await picturePixels(page);
  assert.deepEqual([now[0][2], now[1][2], now[5][2]], [W, K, W]);
  await page.keyboard.press('Control+Shift+z');
  await page.keyboard.press('Control+y');
  assert.deepEqual(await picturePixels(page), painted);
  assert.ok(await page.isDisabled('#redo'));
  await closePage(session);
});

test('line, rectangle, filled rectangle and the eyedropper by Alt+click', async () => {
  const session = await openPage();
  const {page} = session;
  await newPicture(page, 7, 7);
  await page.keyboard.press('l');
  await drag(page, [0, 0], [6, 6], {steps: 5});
  await page.keyboard.press('r');
  await drag(page, [1, 5], [3, 6]);
  await page.click('.swatch[aria-label*="#0000FF"]');
  await drag(page, [4, 0], [6, 2], {modifiers: ['Shift']});
  // Alt+click picks the blue pixel for the right pen, whatever the tool.
  await click(page, [5, 1], {button: 'right', modifiers: ['Alt']});
  assert.equal(await page.inputValue('#pen-right'), '#0000ff');

  const p = await picturePixels(page);
  const B = 0x0000FF;
  assert.deepEqual([0, 1, 2, 3, 4, 5, 6].map((i) => p[i][i]), [K, K, K, K, K, K, K], 'the diagonal');
  assert.deepEqual(p[5].slice(1, 4), [K, K, K]);
  assert.deepEqual(p[6].slice(1, 4), [K, K, K]);
  assert.deepEqual([p[0][4], p[1][5], p[2][6], p[0][6]], [B, B, B, B], 'filled with Shift');
  assert.equal(p[1][1], K);
  assert.equal(p[2][1], W);
  await closePage(session);
});

test('the keyboard paints: arrows move the cursor, Space draws, a line takes two presses', async () => {
  const session = await openPage();
  const {page} = session;
  await newPicture(page, 3, 2);
  await page.focus('#picture-canvas');
  for (const key of ['ArrowUp', 'ArrowLeft', 'ArrowLeft']) await page.keyboard.press(key);  // to the top left
  await page.keyboard.press('Space');
  await page.keyboard.press('l');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Space');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');  // stops at the edge
  await page.keyboard.press('Space');
  assert.deepEqual(await picturePixels(page), [[K, W, W], [K, K, K]]);
  await page.keyboard.press('Control+z');
  assert.deepEqual(await picturePixels(page), [[K, W, W], [W, W, W]]);
  await closePage(session);
});

test('zoom by its buttons, the + and - keys and Ctrl+wheel, within 1 to 32', async () => {
  const session = await openPage();
  const {page} = session;
  await newPicture(page, 8, 8);
  const zoom = async () => Number.parseInt(await page.textContent('#zoom-level'), 10);
  assert.equal(await zoom(), 32, 'a small picture opens as large as it fits');
  assert.ok(await page.isDisabled('#zoom-in'));
  await page.keyboard.press('-');
  assert.equal(await zoom(), 24);
  const middle = await cell(page, 4, 4);
  await page.mouse.move(middle.x, middle.y);
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, 100);
  await page.keyboard.up('Control');
  await page.waitForFunction(() => document.getElementById('zoom-level').value === '16×');
  for (let i = 0; i < 8; ++i) await page.keyboard.press('-');  // 16 to 1 is seven steps
  assert.equal(await zoom(), 1);
  assert.ok(await page.isDisabled('#zoom-out'));
  await page.click('#zoom-in');
  await page.keyboard.press('+');
  assert.equal(await zoom(), 3);
  // Painting still lands on the pixel under the pointer at the new zoom.
  await click(page, [5, 6]);
  const p = await picturePixels(page);
  assert.equal(p[6][5], K);
  assert.equal(p.flat().filter((c) => c === K).length, 1);

  // Zoomed in and scrolled: the click lands on the pixel under it, found
  // here from the scrolled distance alone.
  await newPicture(page, 100, 100);
  while (!(await page.isDisabled('#zoom-in'))) await page.click('#zoom-in');
  const corner = await page.evaluate(() => {
    const view = document.getElementById('view-scroll');
    view.scrollLeft = 1000;
    view.scrollTop = 1000;
    const box = view.getBoundingClientRect();
    return {x: box.left + view.clientLeft, y: box.top + view.clientTop};
  });
  await page.mouse.click(corner.x + 8, corner.y + 40);
  const scrolled = await picturePixels(page);
  assert.equal(scrolled[Math.floor(1040 / 32)][Math.floor(1008 / 32)], K);
  assert.equal(scrolled.flat().filter((c) => c === K).length, 1);
  await closePage(session);
});

test('New asks before dropping unsaved changes, and checks its size', async () => {
  const session = await openPage();
  const {page} = session;
  await newPicture(page, 4, 4);
  await drag(page, [0, 0], [3, 0]);
  const questions = [];
  page.once('dialog', (dialog) => { questions.push(dialog.type()); dialog.dismiss(); });
  await newPicture(page, 2, 3);
  assert.deepEqual(questions, ['confirm']);
  assert.deepEqual((await picturePixels(page))[0], [K, K, K, K]);

  // Written out: nothing unsaved, so no question.
  await newPicture(page, 2, 3);
  assert.deepEqual(await picturePixels(page), [[W, W], [W, W], [W, W]]);

  for (const [width, height] of [['0', '3'], ['8193', '1'], ['2.5', '2'], ['', '4']]) {
    await newPicture(page, width, height);
    assert.match(await page.textContent('#editor-error'), /1 to 8192/);
  }
  assert.deepEqual(await picturePixels(page), [[W, W], [W, W], [W, W]]);
  await closePage(session);
});

test('leaving with unsaved changes asks first', async () => {
  const session = await openPage();
  const {page} = session;
  await newPicture(page, 3, 3);
  await drag(page, [0, 0], [2, 2]);
  const asked = new Promise((resolve) => page.once('dialog', async (dialog) => {
    resolve(dialog.type());
    await dialog.accept();
  }));
  await page.close({runBeforeUnload: true});
  assert.equal(await asked, 'beforeunload');
  await closePage(session);
});

test('a changed swatch is kept across a reload', async () => {
  const session = await openPage();
  const {page} = session;
  const first = page.locator('.swatch').first();
  await first.dblclick();
  await page.fill('#swatch-color', '#123456');
  assert.equal(await first.getAttribute('aria-label'), 'Swatch 1, #123456');
  await page.reload();
  await page.waitForFunction(() => document.body.classList.contains('ready'));
  assert.equal(await first.getAttribute('aria-label'), 'Swatch 1, #123456');
  await first.click();
  assert.equal(await page.inputValue('#pen-left'), '#123456');
  await closePage(session);
});
