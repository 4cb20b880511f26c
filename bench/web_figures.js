#!/usr/bin/env node
// The browser build's figures, measured in headless Chromium (software WebGL):
//
//   NODE_PATH=... node bench/web_figures.js [--first-frame] [--runs N] [--long MS] [--levels A,B]
//                                           BUILD_WEB_DIR [WxH ...]
//
// - the download, gzipped (wasm, script, data and the page's own files);
// - the first drawn frame after the page starts (five loads, no service worker), each with the
//   machine's load average then and the times the page's code was ready (downloaded, compiled,
//   the save read) and the game had booted; --first-frame stops after these;
// - per level and page size (N runs of every size): the longest frame of work in the four seconds
//   after the level's switch begins (the fade, the opening, its pictures being rasterised), and
//   the mean frame work of the two seconds after that. Frame work is the game's step and drawing
//   on the main thread as the page's frame clock runs it (cct_take_frames), not the browser's own
//   compositing. Each switch starts from a quiet page: the game is held while the driver asks for
//   the level (playing the road and the wheel change for the levels only play reaches) and until
//   the browser has drawn all the driver drew; then the page's own frames play the whole switch.
// - every frame over MS (default 40) of a switch or of the start-up, with the parts of its work.
// scripts/web-figures.sh builds the page, installs the driver and runs this.
"use strict";
const { serve: serveFolder } = require("../tests/web/serve");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const root = path.resolve(__dirname, "..");
const args = process.argv.slice(2);
const opt = { firstOnly: false, runs: 1, longMs: 40, levels: null };
// Options are read before anything else is loaded, so a wrong one stops the run at once with a
// message (exit 2), as scripts/web-figures.sh does.
const refuse = (why) => {
  console.error(`web_figures.js: ${why}`);
  process.exit(2);
};
const valueOf = (a) => {
  const v = args.shift();
  if (v === undefined || v === "" || v.startsWith("--")) refuse(`${a} needs a value (--runs N, --long MS, --levels A,B,...)`);
  return v;
};
const wholeOf = (a) => {
  const v = valueOf(a);
  if (!/^[0-9]+$/.test(v)) refuse(`${a} takes a whole number, not '${v}'`);
  return Number(v);
};
while (args.length && args[0].startsWith("--")) {
  const a = args.shift();
  if (a === "--first-frame") opt.firstOnly = true;
  else if (a === "--runs") opt.runs = Math.max(1, wholeOf(a));
  else if (a === "--long") opt.longMs = wholeOf(a);
  else if (a === "--levels") opt.levels = valueOf(a).split(",");
  else refuse(`unknown option ${a} (--first-frame, --runs N, --long MS, --levels A,B,...)`);
}
const puppeteer = require("puppeteer-core");
const webDir = path.resolve(args[0] || path.join(root, "build-web"));
const sizes = args.slice(1).length ? args.slice(1) : ["1280x800", "2360x1640"];
const levels = opt.levels || ["ChoiseCar", "Tuning", "Map", "Road", "Petrol", "Kassa", "STO", "STODno", "STOKapot", "Wash",
                              "Clean", "Snack", "WheelChange", "WheelLatka", "Start"];

const serve = () => serveFolder(root, webDir);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const cmd = (page, line) => page.evaluate((l) => JSON.parse(window.Module.ccall("cct_command", "string", ["string"], [l])), line);
const take = async (page) => {
  const s = await page.evaluate(() => window.Module.ccall("cct_take_frames", "string", [], []));
  return s ? s.split(",").map(Number) : [];
};
const takeLong = async (page) =>
  JSON.parse(await page.evaluate((ms) => window.Module.ccall("cct_take_long_frames", "string", ["number"], [ms]), opt.longMs));
const hold = (page, on) => page.evaluate((v) => window.Module.ccall("cct_hold", null, ["number"], [v]), on ? 1 : 0);
const loadavg = () => fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

// With the game's frames held: waits until the browser has drawn everything the game gave it (a
// read of one pixel waits for the software GL to finish) and the page's frame clock runs steady
// again (ten frames in a row under 40 ms apart). The driver draws its frames faster than the
// software GL can: after it played the road, the page would otherwise draw a few frames in seconds.
async function drain(page) {
  return page.evaluate(async () => {
    const c = document.getElementById("canvas");
    const gl = c.getContext("webgl2") || c.getContext("webgl");
    const t0 = performance.now();
    if (gl) gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    const sync = performance.now() - t0;
    let last = performance.now(), steady = 0;
    while (steady < 10 && performance.now() - t0 < 30000) {
      await new Promise((r) => requestAnimationFrame(r));
      const now = performance.now();
      steady = now - last < 40 ? steady + 1 : 0;
      last = now;
    }
    return { sync, total: performance.now() - t0, steady: steady >= 10 };
  });
}

// What a long frame's work went on, in a line: its parts over 1 ms, then what is left.
function parts(f) {
  const named = [["step", f.newScene ? "scene switch" : "game step"], ["drawList", "draw list"], ["uploads", `uploads (${f.uploaded})`],
                 ["present", "issue+present"], ["raster", "rasterising"], ["tunes", "tunes"], ["events", "events"]];
  let sum = 0;
  const out = [];
  for (const [k, name] of named) {
    sum += f[k];
    if (f[k] >= 1) out.push(`${name} ${f[k].toFixed(1)}`);
  }
  out.push(`other ${(f.work - sum).toFixed(1)}`);
  return `${f.work.toFixed(1)} ms at frame ${f.frame} (${f.since.toFixed(0)} ms after the one before): ${out.join(", ")}`;
}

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
    if (opt.firstOnly) return;

    for (let run = 1; run <= opt.runs; run++) {
      for (const size of sizes) await switches(browser, srv, size, run);
    }
  } finally {
    await browser.close();
    srv.proc.kill();
  }
}

// Every level's switch at one page size, in the page's own frames.
async function switches(browser, srv, size, run) {
  const [w, h] = size.split("x").map(Number);
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    // The page's warnings (a picture shown before it was ready, ...) are printed with the notes.
    const warnings = [];
    let now = "start-up";  // what the page is doing: the start-up, the driver's goto, a switch
    page.on("console", (m) => { if (m.type() === "warn" || m.type() === "error") warnings.push(`${now}: ${m.text()}`); });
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
    const bootLong = await takeLong(page);
    console.log(`\n${size}, run ${run} (load average ${loadavg()}): start-up to the start screen, longest frame ${Math.max(...boot).toFixed(1)} ms over ${boot.length} frames`);
    for (const f of bootLong) console.log(`    start-up: ${parts(f)}`);
    console.log("| level | longest frame of the switch (ms) | frames of the switch | mean frame work (ms) | load average |");
    console.log("|---|---|---|---|---|");
    const notes = [];
    for (const l of levels) {
      // The game is held while the driver asks for the level (and for the levels that only play
      // reaches, plays up to the switch), and until the browser has drawn what it drew.
      await hold(page, true);
      now = `${l}, the driver's goto`;
      let r = await cmd(page, "goto " + l);
      if (!r.ok) throw new Error(`goto ${l}: ${r.error}`);
      // The wheel change is played up to the fade to the bench; when one long gesture held the
      // whole fade there, the switch is over and is played again.
      for (let k = 0; l === "WheelLatka" && k < 3; k++) {
        const st = await cmd(page, "state");
        if (st.level !== "WheelLatka" || st.fading) break;
        notes.push(`${l}: the driver's wheel change ended after the fade to the bench; played again`);
        r = await cmd(page, "goto " + l);
        if (!r.ok) throw new Error(`goto ${l}: ${r.error}`);
      }
      const d = await drain(page);
      if (!d.steady) notes.push(`${l}: the page's frames were not steady after ${(d.total / 1000).toFixed(1)} s`);
      if (d.total > 500)
        notes.push(`${l}: held ${(d.total / 1000).toFixed(1)} s before the switch until the page's frames ran steady (the browser's drawing of the driver's frames took ${(d.sync / 1000).toFixed(2)} s of it)`);
      await take(page);
      await takeLong(page);
      await hold(page, false);
      now = `${l}, the switch in the page's frames`;
      await sleep(4000);
      const sw = await take(page);
      const long = await takeLong(page);
      await sleep(2000);
      const rest = await take(page);
      await takeLong(page);
      const mean = rest.reduce((a, b) => a + b, 0) / Math.max(1, rest.length);
      console.log(`| ${l} | ${Math.max(...sw).toFixed(1)} | ${sw.length} | ${mean.toFixed(2)} | ${loadavg()} |`);
      for (const f of long) notes.push(`${l}: ${parts(f)}`);
    }
    for (const n of notes) console.log(`    ${n}`);
    for (const n of warnings) console.log(`    the page: ${n}`);
  } finally {
    await ctx.close();
  }
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
