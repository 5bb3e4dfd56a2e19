// Makes docs/web-page.png, the README's picture of the page: a small
// sprite read from a statement, touched up with the pens, and its
// statement written out. Run after script/build-web:
//   node web/tests/page-screenshot.mjs
import {fileURLToPath} from 'node:url';
import {startHarness} from './harness.mjs';

const out = fileURLToPath(new URL('../../docs/web-page.png', import.meta.url));
const harness = await startHarness();
try {
  const page = await harness.browser.newPage({viewport: {width: 1280, height: 900}});
  await page.goto(`${harness.base}/index.html`);
  await page.waitForFunction(() => document.body.classList.contains('ready'));

  // A 16 x 12 face on the transparent colour, made with the picture's own
  // drawing calls.
  const statement = await page.evaluate(() => {
    const p = new window.tessaline.Picture(16, 12, 0xFEFFFF);
    p.rectangle(3, 1, 12, 10, 0xFFD400, true);
    p.rectangle(1, 3, 14, 8, 0xFFD400, true);
    p.line(4, 0, 11, 0, 0x000000);
    p.line(4, 11, 11, 11, 0x000000);
    p.line(0, 4, 0, 7, 0x000000);
    p.line(15, 4, 15, 7, 0x000000);
    for (const [x, y] of [[2, 1], [3, 1], [1, 2], [1, 3], [12, 1], [13, 1], [14, 2], [14, 3],
      [1, 8], [1, 9], [2, 10], [3, 10], [14, 8], [14, 9], [13, 10], [12, 10]]) p.pen(x, y, 0x000000);
    p.rectangle(5, 4, 6, 5, 0x000000, true);
    p.rectangle(9, 4, 10, 5, 0x000000, true);
    const text = p.dimgrob();
    p.delete();
    return text;
  });
  await page.fill('#statement-input', statement);
  await page.click('#read-statement');

  // The smile, painted with the left pen as a user would.
  const cell = (x, y) => page.evaluate(([x, y]) => {
    const box = document.getElementById('picture-canvas').getBoundingClientRect();
    const scroller = document.getElementById('view-scroll');
    const zoom = Number.parseInt(document.getElementById('zoom-level').value, 10);
    const left = Math.floor((scroller.clientWidth - 16 * zoom) / 2);
    const top = Math.floor((scroller.clientHeight - 12 * zoom) / 2);
    return {x: box.left + left + (x + 0.5) * zoom, y: box.top + top + (y + 0.5) * zoom};
  }, [x, y]);
  const stroke = async (points) => {
    const first = await cell(...points[0]);
    await page.mouse.move(first.x, first.y);
    await page.mouse.down();
    for (const point of points.slice(1)) {
      const at = await cell(...point);
      await page.mouse.move(at.x, at.y, {steps: 3});
    }
    await page.mouse.up();
  };
  await stroke([[4, 7], [5, 8], [10, 8], [11, 7]]);
  await page.click('.swatch[aria-label*="#FF0000"]', {button: 'right'});
  await page.click('#write-dimgrob');
  await page.mouse.move(10, 10);
  await page.screenshot({path: out});
  console.log(`wrote ${out}`);
} finally {
  await harness.close();
}
