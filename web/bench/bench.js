// The page's conversion timed in the browser: script/bench-web serves
// build-web/ (the site beside this folder) and calls window.bench.
import * as tessaline from "../site/tessaline.js";

async function fileBytes(name) {
  const response = await fetch(`data/${name}`);
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Milliseconds of each of `runs` conversions of the file to DIMGROB_P, and
// the statement's length (the text is made whole, as the page needs it).
async function time(name, runs) {
  const bytes = await fileBytes(name);
  const times = [];
  let length = 0;
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    length = tessaline.dimgrob(bytes).length;
    times.push(performance.now() - start);
  }
  return { times, median: median(times), length };
}

window.bench = { time, ready: tessaline.ready };
