// The native sprite file reader and writer (statements/ase_file.cpp)
// against readers and a writer that are not ours: the npm packages
// ase-parser and aseprite, and ./ase-writer.mjs, each written from the
// format's public description, ase-file-specs.md.
//
// - Files our writer makes (`sprite_probe write`) are parsed by both
//   packages; their cels are composed here as the format means them, and
//   frames, durations, layers, tags, links and every pixel must be what
//   the sprite held.
// - Files ase-writer.mjs makes (older frames with the chunk count in the
//   old field only, a Cel Extra chunk, indexed and grayscale sprites,
//   layer groups) are read by ours (`sprite_probe read`), which must give
//   what the test put into them, and by both packages, which must too,
//   but where one is known to misread a file: then the test asserts it is
//   that misreading and says why ours is right.
// - The one file made by another program that we have, the sample that
//   comes with ase-parser, is read by all three.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import AseParser from "ase-parser";
import aseprite from "aseprite";

import { repo } from "./harness.mjs";
import { makeAse } from "./ase-writer.mjs";

const probe = process.env.TESSALINE_SPRITE_PROBE ?? path.join(repo, "build/bin/sprite_probe");
const scratch = mkdtempSync(path.join(tmpdir(), "tessaline-interop-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

// --- What a reader saw, in one shape for all of them:
// { width, height, depth, opacityValid, speed, transparentIndex, palette
//   [[r, g, b, a]], tags [{name, from, to}], layers [{name,
//   type, level, visible, background, opacity}], frames [{duration, cels
//   [{layer, x, y, opacity, link, width, height, pixels}]}] }
// with `pixels` the cel's bytes as the colour depth lays them out, and
// `link` the frame a linked cel shows the cel of. A field a reader does
// not give is undefined.

function fromAseParser(bytes) {
  const ase = new AseParser(bytes, "file");
  ase.parse();
  return {
    width: ase.width,
    height: ase.height,
    depth: ase.colorDepth,
    opacityValid: undefined,  // skipped with the header's flags
    speed: undefined,         // skipped too
    transparentIndex: ase.paletteIndex,
    palette: ase.palette?.colors.map((c) => [c.red, c.green, c.blue, c.alpha]),
    tags: ase.tags.map((t) => ({ name: t.name, from: t.from, to: t.to })),
    layers: ase.layers.map((l) => ({ name: l.name, type: l.type, level: l.layerChildLevel, visible: l.flags.visible,
      background: l.flags.background, opacity: l.opacity })),
    frames: ase.frames.map((f) => ({
      duration: f.frameDuration,
      cels: f.cels.filter((c) => c).map((c) => ({ layer: c.layerIndex, x: c.xpos, y: c.ypos, opacity: c.opacity,
        link: c.celType === 1 ? c.link : undefined, width: c.w, height: c.h, pixels: c.rawCelData })),
    })),
  };
}

function fromAseprite(bytes) {
  const ase = aseprite.parse(bytes);
  const model = {
    width: ase.header.width,
    height: ase.header.height,
    depth: ase.header.pixelFormat,
    opacityValid: ase.header.flags.validOpacity,
    speed: ase.header.speed,
    transparentIndex: ase.header.transparentIndex,
    palette: undefined,
    tags: [],
    layers: [],
    frames: [],
  };
  let newPalette = false;
  for (const frame of ase.frames) {
    const cels = [];
    for (const { type, data } of frame.chunks) {
      if (type === 0x2004) {
        model.layers.push({ name: data.name, type: data.type, level: data.childLevel, visible: data.flags.visible,
          background: data.flags.background, opacity: data.opacity });
      } else if (type === 0x2005) {
        cels.push({ layer: data.layerIndex, x: data.x, y: data.y, opacity: data.opacity,
          link: data.type === 1 ? data.frameLink : undefined, width: data.width ?? data.rawWidth,
          height: data.height ?? data.rawHeight, pixels: data.pixels });
      } else if (type === 0x2019) {
        if (!newPalette) model.palette = [];
        newPalette = true;
        data.entries.forEach((e, i) => { model.palette[data.firstIndex + i] = [e.r, e.g, e.b, e.a]; });
      } else if ((type === 0x0004 || type === 0x0011) && !newPalette) {
        // The old palette chunks, to be ignored where there is the new one.
        const scale = type === 0x0011 ? (v) => Math.min(255, Math.floor((v * 255) / 63)) : (v) => v;
        model.palette ??= [];
        let index = 0;
        for (const packet of data.packets) {
          index += packet.skip;
          for (const c of packet.colors) model.palette[index++] = [scale(c.r), scale(c.g), scale(c.b), 255];
        }
      } else if (type === 0x2018) {
        model.tags = data.tags.map((t) => ({ name: t.name, from: t.from, to: t.to }));
      }
    }
    model.frames.push({ duration: frame.header.duration, cels });
  }
  return model;
}

const readers = { "ase-parser": fromAseParser, aseprite: fromAseprite };

// --- The frames as the format means them, from what a reader saw.

// A * B / 255 rounded, in 8 bits.
function mul(a, b) {
  const t = a * b + 0x80;
  return ((t >> 8) + t) >> 8;
}

// The normal blend mode: `src` at `opacity` over `backdrop` (both RGBA),
// in 8-bit steps rounded as the format's blending rounds them.
function blendNormal(backdrop, i, src, opacity) {
  if (backdrop[i + 3] === 0) {
    const a = mul(src[3], opacity);
    backdrop.set(a === 0 ? [0, 0, 0, 0] : [src[0], src[1], src[2], a], i);
    return;
  }
  if (src[3] === 0) return;
  const sa = mul(src[3], opacity);
  const ba = backdrop[i + 3];
  const ra = sa + ba - mul(ba, sa);
  for (let c = 0; c < 3; ++c) {
    const b = backdrop[i + c];
    backdrop[i + c] = b + Math.trunc(((src[c] - b) * sa) / ra);
  }
  backdrop[i + 3] = ra;
}

// One pixel of a cel as RGBA: RGBA as it is; grayscale (value, alpha) as
// grey; an index through the palette, the transparent index transparent
// in every layer but a background layer.
function celPixel(model, layer, pixels, p) {
  switch (model.depth) {
    case 32:
      return [pixels[4 * p], pixels[4 * p + 1], pixels[4 * p + 2], pixels[4 * p + 3]];
    case 16:
      return [pixels[2 * p], pixels[2 * p], pixels[2 * p], pixels[2 * p + 1]];
    default: {
      const index = pixels[p];
      if (index === model.transparentIndex && !layer.background) return [0, 0, 0, 0];
      return model.palette?.[index] ?? [0, 0, 0, 0];
    }
  }
}

// { width, height, layers [{name, visible, opacity}], frames [{duration,
// links [{layer, frame}], rgba (hex)}], tags }, as sprite_probe describes a
// sprite: the image layers bottom first, a layer hidden when it or a group
// it is in is hidden (child levels as NOTE.1 has them), its opacity 255
// when the header does not say it is valid, times the opacity of its
// groups; a frame of duration 0 lasting the header's speed (File Format
// Changes, 1); a linked cel the cel of the frame it names, whole.
function compose(model) {
  const all = model.layers.map((l) => ({ ...l }));
  all.forEach((layer, i) => {
    const opacity = model.opacityValid === false ? 255 : layer.opacity;
    let parent;
    for (let j = i - 1; j >= 0 && layer.level > 0; --j) {
      if (all[j].level === layer.level - 1) {
        if (all[j].type === 1) parent = all[j];
        break;
      }
    }
    layer.shown = layer.visible && (parent === undefined || parent.shown);
    layer.groupOpacity = parent === undefined ? 255 : mul(parent.groupOpacity, parent.ownOpacity);
    layer.ownOpacity = opacity;
  });
  const images = all.filter((l) => l.type === 0);
  const celOf = (frame, layer) => {
    const cel = model.frames[frame]?.cels.find((c) => c.layer === layer);
    return cel?.link !== undefined && cel.link < frame ? celOf(cel.link, layer) : cel;
  };
  const frames = model.frames.map((frame, f) => {
    const rgba = new Uint8Array(model.width * model.height * 4);
    const links = [];
    all.forEach((layer, index) => {
      if (layer.type !== 0) return;
      const own = frame.cels.find((c) => c.layer === index);
      if (own?.link !== undefined) links.push({ layer: images.indexOf(layer), frame: own.link });
      const cel = celOf(f, index);
      if (!layer.shown || cel?.pixels === undefined) return;
      const opacity = mul(cel.opacity, mul(layer.ownOpacity, layer.groupOpacity));
      for (let y = Math.max(cel.y, 0); y < Math.min(cel.y + cel.height, model.height); ++y) {
        for (let x = Math.max(cel.x, 0); x < Math.min(cel.x + cel.width, model.width); ++x) {
          const src = celPixel(model, layer, cel.pixels, (y - cel.y) * cel.width + (x - cel.x));
          blendNormal(rgba, 4 * (y * model.width + x), src, opacity);
        }
      }
    });
    const duration = frame.duration || model.speed;
    return { duration, links, rgba: Buffer.from(rgba).toString("hex") };
  });
  return {
    width: model.width,
    height: model.height,
    layers: images.map((l) => ({ name: l.name, visible: l.shown, opacity: mul(l.ownOpacity, l.groupOpacity) })),
    frames,
    tags: model.tags?.map(({ name, from, to }) => ({ name, from, to })),
  };
}

// --- Comparing descriptions.

// The first pixel where two frames' hex RGBA differ, as a message.
function firstDifference(actual, expected, width) {
  for (let i = 0; i < Math.max(actual.length, expected.length); i += 8) {
    const a = actual.slice(i, i + 8);
    const e = expected.slice(i, i + 8);
    if (a !== e) {
      const p = i / 8;
      return `pixel (${p % width}, ${Math.floor(p / width)}) is ${a || "missing"}, not ${e || "missing"}`;
    }
  }
  return undefined;
}

// `actual` shows what `expected` does: size, layers, frames (durations and
// every pixel), and the links and tags where `expected` has them.
function assertSameSprite(actual, expected, what) {
  assert.deepEqual([actual.width, actual.height], [expected.width, expected.height], `${what}: size`);
  assert.deepEqual(actual.layers, expected.layers, `${what}: layers`);
  assert.equal(actual.frames.length, expected.frames.length, `${what}: frame count`);
  expected.frames.forEach((frame, f) => {
    assert.equal(actual.frames[f].duration, frame.duration, `${what}: frame ${f}'s duration`);
    const difference = firstDifference(actual.frames[f].rgba, frame.rgba, expected.width);
    assert.equal(difference, undefined, `${what}: frame ${f}: ${difference}`);
    if (frame.links) assert.deepEqual(actual.frames[f].links, frame.links, `${what}: frame ${f}'s linked cels`);
  });
  if (expected.tags && actual.tags) {
    assert.deepEqual(actual.tags.map(({ name, from, to }) => ({ name, from, to })),
      expected.tags.map(({ name, from, to }) => ({ name, from, to })), `${what}: tags`);
  }
}

function probeRead(file) {
  return JSON.parse(execFileSync(probe, ["read", file], { encoding: "utf8", maxBuffer: 1 << 28 }));
}

// What a reader makes of `bytes`: the composed sprite, or the error it threw.
function readWith(reader, bytes) {
  try {
    return { sprite: compose(readers[reader](bytes)) };
  } catch (error) {
    return { error };
  }
}

describe("sprite files our writer makes", () => {
  let names = [];
  before(() => {
    execFileSync(probe, ["write", path.join(scratch, "ours")]);
    names = readdirSync(path.join(scratch, "ours")).filter((n) => n.endsWith(".aseprite")).map((n) => n.slice(0, -9));
  });

  test("a set of sprites is written: frames, layers, links, tags, translucent and empty cels", () => {
    assert.deepEqual(names.sort(), ["alpha", "empty", "layers", "rain", "single"]);
    const layers = JSON.parse(readFileSync(path.join(scratch, "ours/layers.json"), "utf8"));
    assert.ok(layers.frames.some((f) => f.links.length > 0), "a linked cel");
    assert.ok(layers.layers.some((l) => !l.visible), "a hidden layer");
  });

  for (const reader of Object.keys(readers)) {
    test(`read by ${reader}, as the sprite held them`, () => {
      for (const name of names) {
        const file = path.join(scratch, "ours", `${name}.aseprite`);
        const described = JSON.parse(readFileSync(path.join(scratch, "ours", `${name}.json`), "utf8"));
        const bytes = readFileSync(file);
        const { sprite, error } = readWith(reader, bytes);
        assert.equal(error, undefined, `${name}: ${reader} failed: ${error}`);
        assertSameSprite(sprite, described, `${name}.aseprite read by ${reader}`);
        // A linked cel names an earlier frame that has a cel of its layer.
        readers[reader](bytes).frames.forEach(({ cels }, f, frames) => {
          for (const { layer, link } of cels.filter((c) => c.link !== undefined)) {
            assert.ok(link < f && frames[link].cels.some((c) => c.layer === layer),
              `${name}: frame ${f}'s cel of layer ${layer} is linked to frame ${link}, which has none`);
          }
        });
      }
    });
  }

  test("read back by ours, as the sprite held them, with nothing to note", () => {
    for (const name of names) {
      const described = JSON.parse(readFileSync(path.join(scratch, "ours", `${name}.json`), "utf8"));
      const read = probeRead(path.join(scratch, "ours", `${name}.aseprite`));
      assertSameSprite(read, described, `${name}.aseprite read back`);
      assert.deepEqual(read.tags, described.tags, `${name}: tags`);
      assert.deepEqual(read.notes, [], `${name}: notes`);
    }
  });
});

// --- Files written here.

// A cel's bytes: `pixel(x, y)` gives each pixel's bytes (4, 2 or 1).
function pixels(width, height, pixel) {
  const out = [];
  for (let y = 0; y < height; ++y) for (let x = 0; x < width; ++x) out.push(...pixel(x, y));
  return Buffer.from(out);
}

// What the test put into a file, as a reader should see it.
function modelOf(made) {
  return {
    width: made.width,
    height: made.height,
    depth: made.depth ?? 32,
    opacityValid: made.opacityValid ?? true,
    speed: made.speed ?? 100,
    transparentIndex: made.transparentIndex ?? 0,
    palette: made.palette,
    tags: [],
    layers: made.layers.map((l) => ({ name: l.name, type: l.type ?? 0, level: l.level ?? 0, visible: l.visible ?? true,
      background: l.background ?? false, opacity: l.opacity ?? 255 })),
    frames: made.frames.map((f) => ({
      duration: f.duration ?? 100,
      cels: f.cels.map((c) => ({ layer: c.layer, x: c.x ?? 0, y: c.y ?? 0, opacity: c.opacity ?? 255, link: c.linkTo,
        width: c.width, height: c.height, pixels: c.rgba })),
    })),
  };
}

const red = pixels(2, 2, () => [255, 0, 0, 255]);

// Each file: what makeAse writes, pixels known by hand [frame, x, y,
// RRGGBBAA], and the readers known to misread it, with the misreading.
const written = [
  {
    name: "old-chunk-count",
    // Frames as older files have them: the chunk count in the old 16-bit
    // field only, every frame's duration 0 (the header's speed counts), and
    // the header's flag that layer opacity is valid unset.
    made: {
      width: 6, height: 4, speed: 70, opacityValid: false, oldChunkCount: true,
      layers: [{ name: "Ground", opacity: 0 }, { name: "Ball", opacity: 0 }],
      frames: [
        { duration: 0, cels: [{ layer: 0, width: 6, height: 4, raw: true, rgba: pixels(6, 4, (x, y) => [40 * x, 60 * y, 90, 255]) },
          { layer: 1, x: 1, y: 1, width: 2, height: 2, rgba: red }] },
        { duration: 0, cels: [{ layer: 0, linkTo: 0 }, { layer: 1, x: 3, y: 1, width: 2, height: 2, rgba: red }] },
      ],
    },
    spots: [[0, 1, 1, "ff0000ff"], [1, 1, 1, "283c5aff"], [1, 4, 2, "ff0000ff"], [1, 0, 3, "00b45aff"]],
    // The frame header's new chunk count is 0 here, and the format says:
    // "New field which specifies the number of chunks in this frame (if
    // this is 0, use the old field)". ase-parser reads the new field alone
    // and goes on from the end of each frame's header, not by the frame's
    // size: it takes frame 0 for a frame of no chunks, then reads frame 0's
    // first chunk (the first layer's) as frame 1's header, whose "new
    // count" there is the layer's default width, 0. It fails on nothing
    // and sees a sprite of no layers and no cels.
    known: {
      "ase-parser": ({ sprite, error }) => {
        assert.equal(error, undefined);
        assert.deepEqual(sprite.layers, []);
        assert.equal(sprite.frames.length, 2);
        for (const frame of sprite.frames) assert.match(frame.rgba, /^0+$/);
      },
    },
  },
  {
    name: "cel-extra",
    // A Cel Extra chunk (0x2006) after each cel, and more chunks after it.
    made: {
      width: 5, height: 5,
      layers: [{ name: "Under" }, { name: "Over", opacity: 200 }],
      frames: [
        { duration: 90, cels: [
          { layer: 0, width: 5, height: 5, rgba: pixels(5, 5, (x, y) => [0, 50 * x, 50 * y, 255]), extra: { x: 0, y: 0, width: 5, height: 5 } },
          { layer: 1, x: 1, y: 2, width: 2, height: 2, rgba: red, extra: { x: 1.5, y: 2.25, width: 2.5, height: 2 } },
        ] },
        { duration: 60, cels: [{ layer: 0, linkTo: 0 }, { layer: 1, x: 3, y: 3, width: 2, height: 2, rgba: red, extra: { x: 3, y: 3, width: 2, height: 2 } }] },
      ],
    },
    // Red at 200 over (0, 50, 100): each channel b + (s - b) * 200 / 255,
    // the division cut toward zero: 200, 50 - 39, 100 - 78.
    spots: [[0, 1, 2, "c80b16ff"], [1, 4, 4, "c82c2cff"]],
    // The format's Cel Extra chunk begins with a DWORD of flags (four
    // bytes), then four FIXED and 16 bytes: 36 bytes after the chunk's
    // size and type. The aseprite package reads the flags as one byte and
    // so ends the chunk three bytes early; it does not skip to the end the
    // chunk's size gives, so it reads the next chunk's header from the
    // wrong place and fails there. Ours goes by each chunk's size.
    known: {
      // The misplaced size is a huge number, and reading that many bytes
      // fails.
      aseprite: ({ error }) => {
        assert.match(String(error?.message), /^requested \d+ bytes, but only \d+ bytes available$/);
      },
    },
  },
  {
    name: "indexed",
    // An indexed sprite: a palette chunk, transparent index 3 (not 0), an
    // entry of alpha 128, a background layer (where index 3 shows), cels
    // partly outside the canvas on the left and on the right.
    made: {
      width: 8, height: 6, depth: 8, transparentIndex: 3,
      palette: [[0, 0, 0, 255], [255, 0, 0, 255], [0, 255, 0, 255], [9, 9, 9, 255], [0, 0, 255, 128], [255, 255, 255, 255]],
      layers: [{ name: "Backdrop", background: true }, { name: "Sprite" }, { name: "Faded", opacity: 128 }],
      frames: [{ cels: [
        { layer: 0, width: 8, height: 6, rgba: pixels(8, 6, (x, y) => [(x + y) % 6]) },
        { layer: 1, x: -2, y: 1, width: 6, height: 4, raw: true, rgba: pixels(6, 4, (x, y) => [x % 2 ? 3 : 2]) },
        { layer: 2, x: 5, y: 3, width: 5, height: 5, rgba: pixels(5, 5, (x) => [x % 2 ? 4 : 1]) },
      ] }],
    },
    // Index 3 shows in the background layer, not in the layer over it;
    // red at 128 over green; blue of alpha 128 at 128 (alpha 64) over grey.
    spots: [[0, 3, 0, "090909ff"], [0, 1, 1, "00ff00ff"], [0, 3, 1, "0000ff80"], [0, 5, 3, "807f00ff"],
      [0, 6, 3, "070746ff"]],
  },
  {
    name: "grayscale",
    // A grayscale sprite (value, alpha), a raw cel at opacity 90 in a
    // layer of opacity 150.
    made: {
      width: 4, height: 3, depth: 16,
      layers: [{ name: "Paper" }, { name: "Ink", opacity: 150 }],
      frames: [{ cels: [
        { layer: 0, width: 4, height: 3, rgba: pixels(4, 3, (x, y) => [x * 60 + y, y === 2 ? 0 : 255]) },
        { layer: 1, x: 1, y: 0, width: 3, height: 3, raw: true, opacity: 90, rgba: pixels(3, 3, (x, y) => [200, [255, 100, 0][y]]) },
      ] }],
    },
    // Grey 200 at 90 of 150 (53) over grey 60: 60 + 140 * 53 / 255.
    spots: [[0, 0, 0, "000000ff"], [0, 0, 2, "00000000"], [0, 1, 0, "595959ff"]],
  },
  {
    name: "groups",
    // Layer groups at child levels (NOTE.1): a hidden group, a shown group
    // holding a hidden group, a layer after that inner group one level up.
    // Cel layer indices count the groups too (NOTE.2).
    made: {
      width: 6, height: 2,
      layers: [
        { name: "Back" },
        { name: "Hidden group", type: 1, visible: false },
        { name: "In hidden", level: 1 },
        { name: "Shown group", type: 1 },
        { name: "Child", level: 1 },
        { name: "Inner", type: 1, level: 1, visible: false },
        { name: "Deep", level: 2 },
        { name: "After inner", level: 1 },
        { name: "Top" },
      ],
      frames: [{ cels: [0, 2, 4, 6, 7, 8].map((layer, i) => ({ layer, x: i, y: 0, width: 1, height: 2,
        rgba: pixels(1, 2, () => [40 * i, 255 - 40 * i, 7, 255]) })) }],
    },
    spots: [[0, 0, 0, "00ff07ff"], [0, 1, 0, "00000000"], [0, 2, 1, "50af07ff"], [0, 3, 0, "00000000"], [0, 4, 0, "a05f07ff"]],
  },
];

describe("sprite files written here, read by ours and by the others", () => {
  for (const { name, made, spots, known = {} } of written) {
    test(name, () => {
      const file = path.join(scratch, `${name}.aseprite`);
      const bytes = makeAse(made);
      writeFileSync(file, bytes);
      const expected = compose(modelOf(made));
      for (const [frame, x, y, rgba] of spots) {
        const at = 8 * (y * made.width + x);
        assert.equal(expected.frames[frame].rgba.slice(at, at + 8), rgba, `${name}: frame ${frame} at (${x}, ${y})`);
      }

      const ours = probeRead(file);
      assertSameSprite(ours, expected, `${name} read by ours`);
      assert.deepEqual(ours.notes, [], `${name}: notes`);

      for (const reader of Object.keys(readers)) {
        const result = readWith(reader, bytes);
        if (known[reader]) {
          known[reader](result);
          continue;
        }
        assert.equal(result.error, undefined, `${name}: ${reader} failed: ${result.error}`);
        assertSameSprite(result.sprite, expected, `${name} read by ${reader}`);
      }
    });
  }
});

describe("a sprite file another program made", () => {
  // The search for small freely licensed sprite files in public game
  // repositories found their names but not their bytes; the one such file
  // at hand is the sample that comes with ase-parser (MIT): an indexed
  // 256 x 256 sprite of two layers.
  const sample = path.join(repo, "web/node_modules/ase-parser/indexed.aseprite");

  test("ase-parser's sample reads the same in ours and in both packages", { skip: !existsSync(sample) }, () => {
    const ours = probeRead(sample);
    assert.deepEqual([ours.width, ours.height, ours.frames.length], [256, 256, 1]);
    assert.deepEqual(ours.notes, []);
    for (const reader of Object.keys(readers)) {
      const { sprite, error } = readWith(reader, readFileSync(sample));
      assert.equal(error, undefined, `${reader} failed: ${error}`);
      assertSameSprite(sprite, ours, `the sample read by ${reader}`);
    }
  });
});
