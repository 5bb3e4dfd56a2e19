// The page's benchmark, run by script/bench-web: a 1024 x 1024 and a
// 4096 x 4096 PNG of random-ish colours converted to DIMGROB_P in headless
// Chromium against the native converter's process for the same file
// (median of several runs each); the first conversion in a fresh page
// against later ones at 4096 x 4096; the gzip size of the site. Prints a
// table; the figures are compared with their targets but never fail the
// run (speed is judged here, not in tests).

import { spawnSync } from "node:child_process";
import { closeSync, mkdirSync, openSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { buildWeb, repo, startHarness } from "../tests/harness.mjs";
import { pngFromRows } from "../tests/png-writer.mjs";

const cli = process.env.TESSALINE_CLI ?? path.join(repo, "build/bin/tessaline-cli");
const runs = Number(process.env.TESSALINE_BENCH_RUNS ?? 5);
const data = path.join(buildWeb, "bench/data");

// An RGB PNG of side x side pixels whose colours change every pixel, as a
// photograph's do (a fixed seed: every run converts the same file).
function noisePng(side) {
  const stride = 1 + 3 * side;
  const raw = Buffer.alloc(stride * side);
  let state = 0x12345678;
  for (let y = 0; y < side; y++) {
    raw[y * stride] = 1; // the Sub filter, as encoders pick for such rows
    for (let i = 1; i < stride; i++) {
      state = (Math.imul(state, 1103515245) + 12345) >>> 0;
      raw[y * stride + i] = (state >>> 24) & 0x3f;
    }
  }
  return pngFromRows({ width: side, height: side, colorType: 2 }, raw);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Milliseconds of the native converter's whole process (start, reading,
// writing the statement to /dev/null), median of `runs`.
function nativeTime(file) {
  const times = [];
  const devNull = openSync("/dev/null", "w");
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    const result = spawnSync(cli, ["dimgrob", file], { stdio: ["ignore", devNull, "pipe"] });
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (result.status !== 0) throw new Error(`tessaline-cli dimgrob ${file}: ${result.stderr}`);
  }
  closeSync(devNull);
  return median(times);
}

function siteGzipBytes() {
  const site = path.join(buildWeb, "site");
  let total = 0;
  const rows = [];
  for (const name of readdirSync(site).sort()) {
    const file = path.join(site, name);
    if (!statSync(file).isFile()) continue;
    const size = gzipSync(readFileSync(file), { level: 9 }).length;
    rows.push([name, size]);
    total += size;
  }
  return { total, rows };
}

mkdirSync(data, { recursive: true });
const sides = [1024, 4096];
for (const side of sides) writeFileSync(path.join(data, `noise-${side}.png`), noisePng(side));

const harness = await startHarness({ folder: buildWeb });
const results = {};
try {
  // A fresh page for each size: the first conversion in it is timed apart
  // from the later ones.
  for (const side of sides) {
    const name = `noise-${side}.png`;
    const page = await harness.newPage({ file: "bench/index.html" });
    await page.waitForFunction(() => window.bench !== undefined);
    await page.evaluate(() => window.bench.ready);
    const first = await page.evaluate((n) => window.bench.time(n, 1), name);
    const later = await page.evaluate(([n, r]) => window.bench.time(n, r), [name, runs]);
    await page.context().close();
    results[side] = { first: first.median, later: later.median, native: nativeTime(path.join(data, name)),
      length: later.length };
  }
} finally {
  await harness.close();
}

const site = siteGzipBytes();
const f = (ms) => `${ms.toFixed(0)} ms`;
const lines = [];
const row = (...cells) => lines.push(cells.map((c, i) => String(c).padEnd(i === 0 ? 38 : 14)).join(""));
row("measure", "figure", "target", "met");
for (const side of sides) {
  const r = results[side];
  const ratio = r.later / r.native;
  const target = side === 1024 ? 2 : 3;
  row(`${side} x ${side}: page (median of ${runs})`, f(r.later), "", "");
  row(`${side} x ${side}: native process`, f(r.native), "", "");
  row(`${side} x ${side}: page / native`, ratio.toFixed(2), `<= ${target}`, ratio <= target ? "yes" : "NO");
}
const r4 = results[4096];
const firstRatio = r4.first / r4.later;
row("4096 x 4096: first in a fresh page", f(r4.first), "", "");
row("4096 x 4096: first / later", firstRatio.toFixed(2), "<= 1.5", firstRatio <= 1.5 ? "yes" : "NO");
row("site, gzip -9 of each file", `${(site.total / 1024).toFixed(1)} KB`, "<= 250 KB", site.total <= 250 * 1024 ? "yes" : "NO");
console.log(lines.join("\n"));
console.log(`\n(statement at 4096 x 4096: ${(r4.length / 1e6).toFixed(1)} MB; site files: ${site.rows
  .map(([n, s]) => `${n} ${(s / 1024).toFixed(1)} KB`).join(", ")})`);
