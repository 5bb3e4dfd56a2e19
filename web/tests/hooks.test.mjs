// The page's converter against the native one: every BMP of the public
// corpus and a set of generated PNGs, through window.tessaline.dimgrob and
// icon with several option sets, must give exactly the bytes
// tessaline-cli prints, and a file the converter refuses must throw its
// message; image() must give the bytes `tessaline-cli image -o OUT` writes.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { repo, startHarness } from "./harness.mjs";
import { makeAse } from "./ase-writer.mjs";
import { makePng, noise } from "./png-writer.mjs";

const cli = process.env.TESSALINE_CLI ?? path.join(repo, "build/bin/tessaline-cli");
const corpus = path.join(repo, "../shared/testdata/bmpsuite");
const scratch = mkdtempSync(path.join(tmpdir(), "tessaline-web-"));

// The native converter's result for one command line: its standard output,
// or the message of its one error line (the part after "tessaline-cli:
// FILE: ") when it exits 1.
function native(args) {
  try {
    return { out: execFileSync(cli, args, { stdio: ["ignore", "pipe", "pipe"], maxBuffer: 1 << 30 }) };
  } catch (e) {
    if (e.status !== 1) throw new Error(`tessaline-cli ${args.join(" ")} exited ${e.status}: ${e.stderr}`);
    const line = e.stderr.toString().trimEnd();
    const file = args[args.length - 1];
    const prefix = `tessaline-cli: ${file}: `;
    assert.ok(line.startsWith(prefix), `unexpected error line: ${line}`);
    return { error: line.slice(prefix.length) };
  }
}

// Option sets as the page takes them and as the command line does.
const dimgrobOptions = [
  { page: {}, args: [] },
  { page: { transparent: "#FFFFFF", crlf: true, name: "G0" }, args: ["--transparent", "#FFFFFF", "--crlf", "--name", "G0"] },
  { page: { transparent: "#000000", name: "G9" }, args: ["--transparent", "#000000", "--name", "G9"] },
];
const iconOptions = [
  { page: {}, args: [] },
  { page: { transparent: "#FFFFFF", name: "player_run" }, args: ["--transparent", "#FFFFFF", "--name", "player_run"] },
];

// The generated PNGs: the colour types and depths, the alpha edge (127 is
// transparent, 128 is not), tiny and odd sizes, an interlaced one and a
// large one.
function generatedPngs() {
  const rgba = (x, y) => [noise(x, y, 1) & 0xff, noise(x, y, 2) & 0xff, noise(x, y, 3) & 0xff,
    [0, 127, 128, 255][(x + y) % 4]];
  return {
    "palette4.png": makePng({ width: 13, height: 7, colorType: 3, depth: 4, sample: (x, y) => [(x * y) % 5],
      palette: [[255, 0, 0], [0, 255, 0], [0, 0, 255], [254, 255, 255], [1, 2, 3]], trns: [255, 0] }),
    "palette1.png": makePng({ width: 9, height: 3, colorType: 3, depth: 1, sample: (x, y) => [(x + y) & 1],
      palette: [[0, 0, 0], [255, 255, 255]] }),
    "grey8.png": makePng({ width: 17, height: 5, colorType: 0, sample: (x, y) => [(x * 15 + y) & 0xff] }),
    "grey2.png": makePng({ width: 11, height: 3, colorType: 0, depth: 2, sample: (x, y) => [(x + y) % 4] }),
    "grey16.png": makePng({ width: 5, height: 4, colorType: 0, depth: 16, sample: (x, y) => [noise(x, y) & 0xffff] }),
    "grey-alpha.png": makePng({ width: 6, height: 6, colorType: 4, sample: (x, y) => [x * 40, [0, 127, 128, 255][(x * y) % 4]] }),
    "rgb.png": makePng({ width: 31, height: 9, colorType: 2, sample: (x, y) => [x * 8, y * 28, (x ^ y) & 0xff] }),
    "rgb-trns.png": makePng({ width: 8, height: 8, colorType: 2, sample: (x, y) => ((x + y) % 3 ? [10, 20, 30] : [x, y, 0]),
      trns: [0, 10, 0, 20, 0, 30] }),
    "rgba-alpha-edges.png": makePng({ width: 21, height: 11, colorType: 6, sample: rgba }),
    "rgba16.png": makePng({ width: 3, height: 3, colorType: 6, depth: 16,
      sample: (x, y) => [x * 30000, y * 30000, 1234, [0, 32767, 32768, 65535][(x + y) % 4]] }),
    "one-pixel.png": makePng({ width: 1, height: 1, colorType: 6, sample: () => [12, 34, 56, 255] }),
    "one-transparent-pixel.png": makePng({ width: 1, height: 1, colorType: 6, sample: () => [12, 34, 56, 0] }),
    "odd-wide.png": makePng({ width: 257, height: 1, colorType: 2, sample: (x) => [x & 0xff, 0, 255] }),
    "interlaced.png": makePng({ width: 19, height: 13, colorType: 6, interlace: true, sample: rgba }),
    "large.png": makePng({ width: 700, height: 500, colorType: 2,
      sample: (x, y) => { const n = noise(x >> 2, y >> 2); return [n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xfc]; } }),
  };
}

// Files the converter refuses, each for its own reason.
function badFiles() {
  const good = generatedPngs()["rgb.png"];
  return {
    "empty.bmp": Buffer.alloc(0),
    "text.bmp": Buffer.from("not a picture at all\n"),
    "cut.png": good.subarray(0, good.length - 30),
    "too-wide.png": makePng({ width: 9000, height: 1, colorType: 0, sample: () => [0] }),
    "zero-height.bmp": Buffer.from(readFileSync(path.join(corpus, "g/rgb24.bmp"))).fill(0, 22, 26),
  };
}

// Sprites of frames and layers: translucent pixels and layer opacity,
// cels offset and partly outside the canvas, raw and deflated cels, a
// linked cel, a hidden layer and one frame alone.
function generatedSprites() {
  const rgba = (w, h, seed) => {
    const out = [];
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        out.push(noise(x, y, seed) & 0xff, noise(x, y, seed + 1) & 0xff, noise(x, y, seed + 2) & 0xff,
          [0, 127, 128, 200, 255, 255][(x + y + seed) % 6]);
      }
    }
    return out;
  };
  const layers = [{ name: "Back" }, { name: "Shade", opacity: 140 }, { name: "Sketch", visible: false }];
  const frame = (seed) => ({
    duration: 80 + seed,
    cels: [
      { layer: 0, width: 12, height: 9, rgba: rgba(12, 9, seed), raw: seed % 2 === 0 },
      { layer: 1, x: seed - 3, y: 2, opacity: 200, width: 8, height: 10, rgba: rgba(8, 10, seed + 7) },
      { layer: 2, x: 1, y: 1, width: 4, height: 4, rgba: rgba(4, 4, seed + 3) },
    ],
  });
  const walk = { width: 12, height: 9, layers, frames: [frame(0), frame(1), frame(2)] };
  walk.frames.push({ cels: [{ layer: 0, linkTo: 1 }] });
  return {
    "walk.aseprite": makeAse(walk),
    "still.ase": makeAse({ width: 12, height: 9, layers, frames: [frame(5)] }),
  };
}

function corpusFiles() {
  const files = [];
  for (const folder of ["g", "q", "b", "ref"]) {
    for (const name of readdirSync(path.join(corpus, folder)).sort()) {
      if (/\.(bmp|png)$/i.test(name)) files.push(path.join(corpus, folder, name));
    }
  }
  return files;
}

let harness;
let page;

before(async () => {
  harness = await startHarness();
  page = await harness.newPage();
});

after(async () => {
  await harness?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// What the page gives for one file and every option set, in one round trip.
async function pageResults(bytes, kind, optionSets) {
  return page.evaluate(([data, kind, sets]) => {
    const input = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    return sets.map((options) => {
      try {
        return { out: window.tessaline[kind](input, options) };
      } catch (e) {
        return { error: e instanceof Error ? e.message : `not an Error: ${e}` };
      }
    });
  }, [Buffer.from(bytes).toString("base64"), kind, optionSets.map((o) => o.page)]);
}

// Compares page and native for `files`, gathering every difference so that
// one run shows them all.
async function compareStatements(files, kind, optionSets) {
  const differences = [];
  let refusals = 0;
  for (const file of files) {
    const got = await pageResults(readFileSync(file), kind, optionSets);
    optionSets.forEach((options, i) => {
      const want = native([kind, ...options.args, file]);
      const where = `${path.relative(repo, file)} ${kind} ${options.args.join(" ")}`;
      if (want.error !== undefined) {
        refusals++;
        if (got[i].error !== want.error) differences.push(`${where}: threw ${JSON.stringify(got[i])}, want error ${want.error}`);
      } else if (got[i].out !== want.out.toString("latin1")) {
        differences.push(`${where}: ${got[i].error ?? `${got[i].out.length} characters`}, want ${want.out.length} bytes`);
      }
    });
  }
  assert.deepEqual(differences, []);
  return refusals;
}

function writeFiles(files) {
  return Object.entries(files).map(([name, bytes]) => {
    const file = path.join(scratch, name);
    writeFileSync(file, bytes);
    return file;
  });
}

describe("dimgrob and icon give the native converter's bytes", () => {
  test("the BMP corpus and its reference PNGs", async () => {
    const files = corpusFiles();
    assert.ok(files.length > 100, `the corpus has only ${files.length} files`);
    const refusals = await compareStatements(files, "dimgrob", dimgrobOptions);
    // The corpus's bad files must really reach the error path.
    assert.ok(refusals > 0);
    await compareStatements(files, "icon", iconOptions);
  });

  test("generated PNGs of every colour type, the alpha edge, odd and large sizes", async () => {
    const files = writeFiles(generatedPngs());
    await compareStatements(files, "dimgrob", dimgrobOptions);
    await compareStatements(files, "icon", iconOptions);
  });

  test("sprites of frames and layers, whole, by frames and by layer", async () => {
    const spriteOptions = (sets) => sets.flatMap((o) => [
      o,
      { page: { ...o.page, frames: "1-3" }, args: [...o.args, "--frames", "1-3"] },
      { page: { ...o.page, frames: "0", layer: "Sketch" }, args: [...o.args, "--frames", "0", "--layer", "Sketch"] },
    ]);
    for (const file of writeFiles(generatedSprites())) {
      // The converter names the file in each frame's comment line.
      const named = (sets) => sets.map((o) => ({ page: { ...o.page, document: file }, args: o.args }));
      const still = file.endsWith("still.ase");
      await compareStatements([file], "dimgrob", named(still ? dimgrobOptions : spriteOptions(dimgrobOptions)));
      await compareStatements([file], "icon", named(still ? iconOptions : spriteOptions(iconOptions)));
    }
  });

  test("refused files throw the converter's message", async () => {
    const files = writeFiles(badFiles());
    const refusals = await compareStatements(files, "dimgrob", dimgrobOptions.slice(0, 1));
    assert.equal(refusals, files.length);
    await compareStatements(files, "icon", iconOptions.slice(0, 1));
  });

  test("bad options throw an Error with the reason", async () => {
    const cases = [
      [{ kind: "dimgrob", options: { name: "G10" } }, "The graphic variable is G? or G0 to G9, not 'G10'"],
      [{ kind: "dimgrob", options: { transparent: "#12345" } }, "The transparent colour is written #RRGGBB, not '#12345'"],
      [{ kind: "icon", options: { name: "no-dash" } },
        "The ICON name is 1 to 32 letters, digits or underscores, not 'no-dash'"],
      [{ kind: "icon", options: { name: "" } }, "The ICON name is 1 to 32 letters, digits or underscores, not ''"],
    ];
    const bytes = generatedPngs()["one-pixel.png"].toString("base64");
    for (const [{ kind, options }, message] of cases) {
      const got = await page.evaluate(([kind, options, data]) => {
        try {
          window.tessaline[kind](Uint8Array.from(atob(data), (c) => c.charCodeAt(0)), options);
          return "no error";
        } catch (e) {
          return e instanceof Error ? e.message : "not an Error";
        }
      }, [kind, options, bytes]);
      assert.equal(got, message, `${kind} ${JSON.stringify(options)}`);
    }
  });
});

describe("image gives the bytes `tessaline-cli image -o OUT` writes", () => {
  // The native image of `text`, as PNG and BMP, or its error.
  function nativeImage(text, name) {
    const input = path.join(scratch, name);
    writeFileSync(input, text);
    const out = {};
    for (const format of ["png", "bmp"]) {
      const file = path.join(scratch, `${name}.${format}`);
      const result = native(["image", "-o", file, input]);
      out[format] = result.error !== undefined ? { error: result.error } : { out: readFileSync(file).toString("base64") };
    }
    return out;
  }

  async function compareImages(statements) {
    const differences = [];
    for (const [name, text] of Object.entries(statements)) {
      const want = nativeImage(text, name);
      const got = await page.evaluate((text) => Object.fromEntries(["png", "bmp"].map((format) => {
        try {
          const bytes = window.tessaline.image(text, format);
          if (!(bytes instanceof Uint8Array)) return [format, { error: "not a Uint8Array" }];
          let binary = "";
          for (let i = 0; i < bytes.length; i += 8192) binary += String.fromCharCode(...bytes.subarray(i, i + 8192));
          return [format, { out: btoa(binary) }];
        } catch (e) {
          return [format, { error: e.message }];
        }
      })), text);
      for (const format of ["png", "bmp"]) {
        if (JSON.stringify(got[format]) !== JSON.stringify(want[format])) {
          differences.push(`${name} ${format}: got ${JSON.stringify(got[format]).slice(0, 120)}, want ${JSON.stringify(want[format]).slice(0, 120)}`);
        }
      }
    }
    assert.deepEqual(differences, []);
  }

  test("statements the converter wrote, read back", async () => {
    const statements = {};
    const sources = [path.join(corpus, "g/pal8.bmp"), path.join(corpus, "q/rgba32abf.bmp"), ...writeFiles({
      "alpha.png": generatedPngs()["rgba-alpha-edges.png"],
      "one.png": generatedPngs()["one-transparent-pixel.png"],
    })];
    for (const file of sources) {
      const base = path.basename(file);
      statements[`${base}.dimgrob`] = native(["dimgrob", file]).out.toString("latin1");
      statements[`${base}.dimgrob-crlf`] = native(["dimgrob", "--crlf", "--name", "G3", file]).out.toString("latin1");
      statements[`${base}.icon`] = native(["icon", file]).out.toString("latin1");
    }
    await compareImages(statements);
  });

  test("statements the converter refuses throw its message", async () => {
    const full = native(["dimgrob", path.join(corpus, "g/pal1.bmp")]).out.toString("latin1");
    await compareImages({
      "empty.txt": "",
      "cut-short.txt": full.slice(0, 300),
      "no-size.txt": "DIMGROB_P(G?, a, b, {#7FFF7FFF7FFF7FFF:64h });",
      "too-large.txt": "DIMGROB_P(G?, 9000, 1, {#7FFF7FFF7FFF7FFF:64h });",
      "no-pixels.txt": "DIMGROB_P(G?, 0, 0, {});",
      "icon-without-png.txt": "ICON name 0011223344;",
      "icon-head-alone.txt": "ICON name",
      "prose.txt": "just some words",
    });
  });
});
