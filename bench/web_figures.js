#!/usr/bin/env node
// The browser build's figures, measured in headless Chromium (software WebGL):
//
//   NODE_PATH=... node bench/web_figures.js [--first-frame] BUILD_WEB_DIR [WxH ...]
//
// - the download, gzipped (wasm, script, data and the page's own files);
// - the first drawn frame after the page starts (five loads, no service worker), each with the
//   machine's load average then and the times the page's code was ready (downloaded, compiled,
//   the save read) and the game had booted; --first-frame stops after these;
// - per level and page size: the longest frame of work in the four seconds after asking for the
//   level (the fade, the opening, its pictures being rasterised), and the mean frame work of the
//   two seconds after that. Frame work is the game's step and drawing on the main thread as the
//   page's frame clock runs it (cct_take_frames), not the browser's own compositing.
// scripts/web-figures.sh builds the page, installs the driver and runs this.
"use strict";
const { serve: serveFolder } = require("../tests/web/serve");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "..");
const args = process.argv.slice(2);
const firstOnly = args[0] === "--first-frame";
if (firstOnly) args.shift();
const webDir = path.resolve(args[0] || path.join(root, "build-web"));
const sizes = args.slice(1).length ? args.slice(1) : ["1280x800", "2360x1640"];
const levels = ["ChoiseCar", "Tuning", "Map", "Road", "Petrol", "Kassa", "STO", "STODno", "STOKapot", "Wash", "Clean",
                "Snack", "WheelChange", "WheelLatka", "Start"];

const serve = () => serveFolder(root, webDir);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const cmd = (page, line) => page.evaluate((l) => JSON.parse(window.Module.ccall("cct_command", "string", ["string"], [l])), line);
const take = async (page) => {
  const s = await page.evaluate(() => window.Module.ccall("cct_take_frames", "string", [], []));
  return s ? s.split(",").map(Number) : [];
};

async function main() {
  // The page's files: those its service worker keeps (the build writes the list into sw.js), and sw.js itself.
  const listed = fs.readFileSync(path.join(webDir, "sw.js"), "utf8").match(/const FILES = \[([^\]]*)\]/);
  if (!listed) throw new Error("sw.js has no file list");
  const files = JSON.parse("[" + listed[1] + "]").filter((f) => f !== "./").concat(["sw.js"]);
  let raw = 0, gz = 0;
  for (const f of files) {
    const b = fs.readFileSync(path.join(webDir, f));
    raw += b.length;
    gz += zlib.gzipSync(b, { level: 9 }).length;
  }
  console.log(`download: ${(raw / 1e6).toFixed(2)} MB, gzipped ${(gz / 1e6).toFixed(2)} MB (${files.join(" ")})`);

  const srv = await serve();
  const browser = await puppeteer.launch({
    executablePath: process.env.CCT_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-dev-shm-usage", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio"],
  });
  try {
    const firsts = [];
    const s2 = (ms) => (ms / 1000).toFixed(2);
    for (let i = 0; i < 5; i++) {
      const ctx = await browser.createBrowserContext();
      const page = await ctx.newPage();
      await page.setViewport({ width: 1280, height: 800 });
      const load = fs.readFileSync("/proc/loadavg", "utf8").split(" ")[0];
      await page.goto(srv.url + "index.html?autostart&nosw");
      await page.waitForFunction("window.cct_times && window.cct_times.frame", { timeout: 60000, polling: 20 });
      const t = await page.evaluate(() => window.cct_times);
      firsts.push(t.frame);
      console.log(`  load ${load}: code ready ${s2(t.ready)} s, booted ${s2(t.booted)} s, first frame ${s2(t.frame)} s`);
      await ctx.close();
    }
    const sorted = [...firsts].sort((a, b) => a - b);
    console.log(`first drawn frame after the page starts: ${firsts.map(s2).join(", ")} s (median ${s2(sorted[2])} s)`);
    if (firstOnly) return;

    for (const size of sizes) {
      const [w, h] = size.split("x").map(Number);
      const ctx = await browser.createBrowserContext();
      const page = await ctx.newPage();
      await page.setViewport({ width: w, height: h, deviceScaleFactor: 1 });
      await page.goto(srv.url + "index.html?autostart&nosw");
      await page.waitForFunction("window.cct_times && window.cct_times.booted", { timeout: 60000 });
      // The logo and the start screen's opening first.
      for (let t = 0; t < 200; t++) {
        const st = await cmd(page, "state");
        if (st.level === "Start" && st.touch) break;
        await sleep(100);
      }
      const boot = await take(page);
      console.log(`\n${size}: start-up to the start screen, longest frame ${Math.max(...boot).toFixed(1)} ms over ${boot.length} frames`);
      console.log("| level | longest frame of the switch (ms) | frames of the switch | mean frame work (ms) |");
      console.log("|---|---|---|---|");
      for (const l of levels) {
        await take(page);
        const r = await cmd(page, "goto " + l);
        if (!r.ok) throw new Error(`goto ${l}: ${r.error}`);
        await sleep(4000);
        const sw = await take(page);
        await sleep(2000);
        const rest = await take(page);
        const mean = rest.reduce((a, b) => a + b, 0) / Math.max(1, rest.length);
        console.log(`| ${l} | ${Math.max(...sw).toFixed(1)} | ${sw.length} | ${mean.toFixed(2)} |`);
      }
      await ctx.close();
    }
  } finally {
    await browser.close();
    srv.proc.kill();
  }
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
