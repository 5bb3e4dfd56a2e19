// The editor picture of the JS API (window.tessaline.Picture): drawing,
// undo steps and strokes, the changed rectangle, the bound of the history,
// and its statements and files against the native converter's.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { repo, startHarness } from "./harness.mjs";

const cli = process.env.TESSALINE_CLI ?? path.join(repo, "build/bin/tessaline-cli");
const scratch = mkdtempSync(path.join(tmpdir(), "tessaline-picture-"));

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

const R = 0xff0000;
const G = 0x00ff00;
const B = 0x0000ff;
const W = 0xffffff;

describe("Picture", () => {
  test("each drawing call is one undo step, a stroke between begin and end is one", async () => {
    const log = await page.evaluate(([R, G, B]) => {
      const p = new window.tessaline.Picture(5, 4);
      const row = () => [0, 1, 2, 3, 4].map((x) => p.pixel(x, 0));
      p.pen(0, 0, R);
      p.line(0, 0, 4, 0, G);
      p.begin();
      p.pen(1, 0, B);
      p.pen(2, 0, B);
      p.end();
      const drawn = row();
      const undone = [p.undo() && row(), p.undo() && row(), p.undo() && row(), p.undo(), p.canUndo, p.canRedo];
      const redone = [p.redo() && row(), p.redo() && row()];
      // A new step drops what could be redone.
      p.fill(4, 3, R);
      const afterFill = [p.canRedo, p.pixel(0, 3), p.redo()];
      p.delete();
      return { drawn, undone, redone, afterFill };
    }, [R, G, B]);
    assert.deepEqual(log.drawn, [G, B, B, G, G]);
    assert.deepEqual(log.undone, [[G, G, G, G, G], [R, W, W, W, W], [W, W, W, W, W], false, false, true]);
    assert.deepEqual(log.redone, [[R, W, W, W, W], [G, G, G, G, G]]);
    assert.deepEqual(log.afterFill, [false, R, false]);
  });

  test("a call that changes nothing makes no step", async () => {
    const steps = await page.evaluate(([W]) => {
      const p = new window.tessaline.Picture(3, 3);
      p.pen(1, 1, W);         // already white
      p.fill(0, 0, W);        // already white
      p.pen(9, 9, 0);         // outside
      p.begin();
      p.end();                // an empty stroke
      const result = p.canUndo;
      p.delete();
      return result;
    }, [W]);
    assert.equal(steps, false);
  });

  test("changed() gives the rectangle touched since the last call", async () => {
    const rects = await page.evaluate(([R, G]) => {
      const p = new window.tessaline.Picture(10, 8);
      const out = [p.changed(), p.changed()];
      p.pen(3, 2, R);
      p.line(5, 6, 7, 1, G);
      out.push(p.changed(), p.changed());
      p.rectangle(1, 1, 2, 2, R, true);
      out.push(p.changed());
      p.undo();
      out.push(p.changed());
      p.delete();
      return out;
    }, [R, G]);
    assert.deepEqual(rects, [
      { x: 0, y: 0, width: 10, height: 8 }, // the new picture
      null,
      { x: 3, y: 1, width: 5, height: 6 },
      null,
      { x: 1, y: 1, width: 2, height: 2 },
      { x: 0, y: 0, width: 10, height: 8 }, // undo: the whole picture
    ]);
  });

  test("the history keeps the latest steps within its bound", async () => {
    // 2048 x 2048 pixels take 16 MB a step: a 64 MB history holds four.
    const undos = await page.evaluate(() => {
      const p = new window.tessaline.Picture(2048, 2048);
      for (let i = 0; i < 10; i++) p.pen(i, 0, i + 1);
      let n = 0;
      while (p.undo()) n++;
      const first = p.pixel(5, 0);
      p.delete();
      return { n, first };
    });
    assert.ok(undos.n >= 3 && undos.n <= 5, `${undos.n} steps kept`);
    // The oldest steps went: the earliest pixels stay drawn.
    assert.equal(undos.first, 6);
  });

  test("rgba() shows the transparent colour's pixels at alpha 0", async () => {
    const rgba = await page.evaluate(() => {
      const p = new window.tessaline.Picture(2, 1, 0x123456);
      p.pen(1, 0, 0xfeffff);
      const whole = Array.from(p.rgba());
      p.transparent = 0x123456;
      const part = Array.from(p.rgba(1, 0, 5, 5));
      p.delete();
      return { whole, part };
    });
    assert.deepEqual(rgba.whole, [0x12, 0x34, 0x56, 255, 0xfe, 0xff, 0xff, 0]);
    assert.deepEqual(rgba.part, [0xfe, 0xff, 0xff, 255]);
  });

  test("bad sizes and statements throw the converter's message", async () => {
    const messages = await page.evaluate(() => {
      const attempt = (call) => { try { call(); return "no error"; } catch (e) { return e.message; } };
      return [
        attempt(() => new window.tessaline.Picture(8193, 1)),
        attempt(() => new window.tessaline.Picture(0, 5)),
        attempt(() => window.tessaline.Picture.fromFile(new Uint8Array(0))),
        attempt(() => window.tessaline.Picture.fromStatement("DIMGROB_P(G?, 5, 1, {#7C00:64h });")),
      ];
    });
    assert.deepEqual(messages, [
      "The picture is 8193 x 1 pixels; the largest is 8192 x 8192",
      "The picture is empty",
      "The file is empty",
      "The DIMGROB_P statement ends after 4 of its 5 pixels",
    ]);
  });

  test("a file read in gives the converter's statement, and back its image files", async () => {
    const bmp = path.join(repo, "../shared/testdata/bmpsuite/g/rgb24.bmp");
    const statement = execFileSync(cli, ["dimgrob", "--crlf", "--name", "G2", bmp]).toString("latin1");
    const icon = execFileSync(cli, ["icon", "--name", "sprite", bmp]).toString("latin1");
    const stmtFile = path.join(scratch, "s.txt");
    writeFileSync(stmtFile, statement);
    const want = {};
    for (const format of ["png", "bmp"]) {
      const out = path.join(scratch, `s.${format}`);
      execFileSync(cli, ["image", "-o", out, stmtFile]);
      want[format] = readFileSync(out).toString("base64");
    }
    const got = await page.evaluate(([data, statement]) => {
      const { Picture } = window.tessaline;
      const toBase64 = (bytes) => {
        let s = "";
        for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode(...bytes.subarray(i, i + 8192));
        return btoa(s);
      };
      const fromFile = Picture.fromFile(Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
      const fromText = Picture.fromStatement(statement);
      const result = {
        dimgrob: fromFile.dimgrob({ crlf: true, name: "G2" }),
        icon: fromFile.icon({ name: "sprite" }),
        png: toBase64(fromText.file("png")),
        bmp: toBase64(fromText.file("bmp")),
      };
      fromFile.delete();
      fromText.delete();
      return result;
    }, [readFileSync(bmp).toString("base64"), statement]);
    assert.equal(got.dimgrob, statement);
    // The editor's ICON statement has no line break after it.
    assert.equal(got.icon, icon.trimEnd());
    assert.equal(got.png, want.png);
    assert.equal(got.bmp, want.bmp);
  });
});
