// What the browser tests and the benchmark share: build-web/site (or
// another folder of build-web) served by python3's http.server on
// 127.0.0.1 at a free port, and Debian's Chromium, headless, driven through
// playwright-core. No display is needed.
//
//   const h = await startHarness();          // serves build-web/site
//   const page = await h.newPage();          // window.tessaline is ready
//   ...
//   await h.close();                         // browser closed, server stopped
//
// The server is stopped by its own PID, also when a test fails or the
// process exits early.

import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const buildWeb = path.join(repo, "build-web");
export const chromiumPath = process.env.TESSALINE_CHROMIUM ?? "/usr/bin/chromium";

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForServer(url, server, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (server.exitCode !== null) throw new Error(`the http server ended with status ${server.exitCode}`);
    try {
      const response = await fetch(url);
      await response.arrayBuffer();
      return;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  throw new Error(`the http server did not answer at ${url}`);
}

function stopServer(server) {
  if (server.exitCode === null && server.signalCode === null) {
    try {
      process.kill(server.pid, "SIGTERM");
    } catch {
      // already gone
    }
  }
}

// `folder`: what to serve, build-web/site unless given.
export async function startHarness({ folder = path.join(buildWeb, "site") } = {}) {
  if (!existsSync(folder)) throw new Error(`${folder} does not exist: run script/build-web first`);
  const port = await freePort();
  const server = spawn("python3", ["-m", "http.server", "--bind", "127.0.0.1", String(port)], {
    cwd: folder,
    stdio: ["ignore", "ignore", "pipe"],
  });
  let serverLog = "";
  server.stderr.on("data", (d) => {
    serverLog = (serverLog + d).slice(-4000);
  });
  const onExit = () => stopServer(server);
  process.on("exit", onExit);
  const base = `http://127.0.0.1:${port}`;
  let browser = null;
  try {
    await waitForServer(`${base}/`, server);
    const args = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-dev-shm-usage"];
    if (process.getuid?.() === 0) args.push("--no-sandbox");
    browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
  } catch (e) {
    stopServer(server);
    process.off("exit", onExit);
    throw e;
  }

  const pages = [];
  return {
    base,
    browser,
    serverLog: () => serverLog,
    // A page with window.tessaline ready: `file` (index.html by default)
    // when the folder has it, else the bare module on an empty page.
    async newPage({ file = "index.html", context = null } = {}) {
      const ctx = context ?? (await browser.newContext());
      const page = await ctx.newPage();
      pages.push(page);
      const errors = [];
      page.on("pageerror", (e) => errors.push(e));
      page.pageErrors = errors;
      if (existsSync(path.join(folder, file))) {
        await page.goto(`${base}/${file}`);
      } else {
        await page.goto(`${base}/`);
        await page.addScriptTag({ type: "module", content: 'import "/tessaline.js";' });
      }
      await page.waitForFunction(() => window.tessaline !== undefined, null, { timeout: 30000 });
      await page.evaluate(() => window.tessaline.ready);
      return page;
    },
    async close() {
      try {
        if (browser) await browser.close();
      } finally {
        stopServer(server);
        process.off("exit", onExit);
      }
    },
  };
}
