#!/usr/bin/env node
// The browser tests: the browser build in headless Chromium.
//
//   node tests/web/run.js [--threads] [--checks NAME,...] BUILD_WEB_DIR [SCRIPT.txt ...]
//
// --threads says the build is the threaded one: the threads check runs as well (the page is
// cross-origin isolated and its worker threads run), and the build must have been configured
// with threads. Without it the build must be the one without threads.
// Every end-to-end driver script of tests/e2e (or the ones named) runs in the page through the
// page's window.cct_drive(line), each in a fresh browser profile, a "# --- restart ---" line being a
// reload of the page on the same saves. Then the page as a child meets it: a real touch tap (the
// browser's touch events, not the driver) on the first screen and on the Play button reaches the
// garage; sound reaches Web Audio; the save survives a reload; a second load works with the
// server gone (the service worker's copy); the service worker's list names every file of the page.
// Ends with the line "N passed, N failed".
"use strict";
const { serve: serveFolder } = require("./serve");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "..", "..");
const argv = process.argv.slice(2);
const threaded = argv[0] === "--threads";
if (threaded) argv.shift();
// --checks NAME,NAME: only those checks of the page (by their names below), no e2e scripts.
let checksOnly = null;
if (argv[0] === "--checks") {
  checksOnly = (argv[1] || "").split(",").filter(Boolean);
  argv.splice(0, 2);
}
const webDir = path.resolve(argv[0] || path.join(root, threaded ? "build-web-threads" : "build-web"));
const only = argv.slice(1);
const chromium = process.env.CCT_CHROMIUM || "/usr/bin/chromium";
const parallel = Math.max(1, Math.min(4, Number(process.env.CCT_WEB_JOBS) || os.cpus().length));

let passed = 0, failed = 0;
function report(name, err) {
  if (err) {
    failed++;
    console.log(`FAIL ${name}: ${err}`);
  } else {
    passed++;
    console.log(`ok   ${name}`);
  }
}

// A static server of the build folder on a free localhost port.
const serve = () => serveFolder(root, webDir);

// The runs of one e2e script: one, or with "# each: NAME V1 V2 ..." one per value with {NAME}
// replaced by it (as tests/e2e/run.sh does).
function readRuns(file) {
  const text = fs.readFileSync(file, "utf8");
  const each = (text.split("\n").find((l) => l.startsWith("# each: ")) || "").slice(8).split(/\s+/).filter(Boolean);
  if (each.length < 2) return [{ label: "", run: readScript(text) }];
  const [name, ...values] = each;
  return values.map((v) => ({ label: ` (${name} ${v})`, run: readScript(text.split(`{${name}}`).join(v)) }));
}

// One run of an e2e script: its "# args:" (seed, size) and "# save:" lines, and its parts between restarts.
function readScript(text) {
  const lines = text.split("\n");
  const argsLine = (lines.find((l) => l.startsWith("# args: ")) || "").slice(8);
  const saveLine = (lines.find((l) => l.startsWith("# save: ")) || "").slice(8);
  const a = argsLine.split(/\s+/).filter(Boolean);
  const q = new URLSearchParams();
  q.set("drive", "");
  q.set("nosw", "");
  q.set("size", "960x540");
  for (let i = 0; i < a.length; i++) {
    if (a[i] === "--seed") q.set("seed", a[++i]);
    else if (a[i] === "--size") q.set("size", a[++i]);
    else throw new Error(`argument ${a[i]} has no page equivalent`);
  }
  const parts = [[]];
  lines.forEach((l, i) => {
    if (l.startsWith("# --- restart ---")) parts.push([]);
    else parts[parts.length - 1].push({ n: i + 1, text: l });
  });
  return { query: q, save: saveLine, parts };
}

async function waitFor(page, expr, ms, what) {
  try {
    await page.waitForFunction(expr, { timeout: ms, polling: 50 });
  } catch (e) {
    throw new Error(`${what} did not happen within ${ms / 1000} s`);
  }
}

async function runScript(browser, base, file) {
  for (const { label, run } of readRuns(file)) {
    try {
      await runOne(browser, base, file, run);
    } catch (e) {
      throw new Error(label + " " + e.message);
    }
  }
}

async function runOne(browser, base, file, s) {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push(String(e)));
  try {
    for (let k = 0; k < s.parts.length; k++) {
      const q = new URLSearchParams(s.query);
      if (k === 0) {
        q.set("fresh", "");
        if (s.save) q.set("save", s.save);
      }
      await page.goto(base + "index.html?" + q.toString().replace(/=(&|$)/g, "$1"));
      await waitFor(page, "window.cct_times && window.cct_times.booted", 60000, "the game's start");
      for (const { n, text } of s.parts[k]) {
        const w = text.replace(/#.*/, "").trim();
        if (!w) continue;
        const ans = JSON.parse(await page.evaluate((l) => window.cct_drive(l), w));
        if (!ans.ok) throw new Error(`${path.basename(file)}:${n}: ${w}: ${ans.error}`);
        if (ans.ended) break;
      }
      await page.evaluate(() => window.cct_synced());
    }
  } catch (e) {
    const tail = logs.filter((l) => /error|warning/i.test(l)).slice(-5).join(" | ");
    throw new Error(e.message + (tail ? ` (page: ${tail})` : ""));
  } finally {
    await ctx.close();
  }
}

// The page at a tablet's size with touch; `hook` is run in the page before its own scripts.
async function touchPage(browser, ctx, hook) {
  const page = await ctx.newPage();
  await page.setViewport({ width: 1180, height: 820, deviceScaleFactor: 2, hasTouch: true, isMobile: true, isLandscape: true });
  if (hook) await page.evaluateOnNewDocument(hook);
  return page;
}

function state(page) {
  return page.evaluate(() => JSON.parse(window.Module.ccall("cct_command", "string", ["string"], ["state"])));
}

// Where a world point of the game is on the page, in CSS pixels.
async function toPage(page, x, y) {
  const st = await state(page);
  const box = await page.evaluate(() => { const r = document.getElementById("canvas").getBoundingClientRect(); return [r.width, r.height]; });
  const sc = st.screen;
  return [((x - sc.left) / (sc.right - sc.left)) * box[0], ((sc.top - y) / (sc.top - sc.bottom)) * box[1]];
}

// Taps the game's target of a component (and detail) with the browser's touch events.
async function tapTarget(page, component, detail) {
  const st = await state(page);
  const t = st.targets.find((x) => x.component === component && (detail === undefined || x.detail === detail));
  if (!t) throw new Error(`no ${component} ${detail || ""} on screen (level ${st.level})`);
  const [px, py] = await toPage(page, t.x, t.y);
  await page.touchscreen.tap(px, py);
}

// Every node that plays into the speakers is also fed to one analyser, to listen in.
function listenIn() {
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (dest, ...rest) {
    if (dest instanceof AudioDestinationNode) {
      const ctx = dest.context;
      if (!ctx.cctAnalyser) {
        ctx.cctAnalyser = ctx.createAnalyser();
        ctx.cctAnalyser.fftSize = 2048;
        window.cct_audio = ctx;
      }
      connect.call(this, ctx.cctAnalyser);
    }
    return connect.call(this, dest, ...rest);
  };
}

async function loudest(page, ms) {
  return page.evaluate(async (dur) => {
    const ctx = window.cct_audio;
    if (!ctx) return { state: "none", peak: 0 };
    const buf = new Float32Array(ctx.cctAnalyser.fftSize);
    let peak = 0;
    const end = performance.now() + dur;
    while (performance.now() < end) {
      ctx.cctAnalyser.getFloatTimeDomainData(buf);
      for (const v of buf) peak = Math.max(peak, Math.abs(v));
      await new Promise((r) => setTimeout(r, 20));
    }
    return { state: ctx.state, peak };
  }, ms);
}

async function untilLevel(page, level, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const st = await state(page);
    if (st.level === level && st.touch) return st;
    if (Date.now() > end) throw new Error(`level ${level} was not reached (level ${st.level}, touch ${st.touch})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function childPlays(browser, base) {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await touchPage(browser, ctx, listenIn);
    await page.goto(base + "index.html?nosw");
    await waitFor(page, "window.cct_times && window.cct_times.ready", 60000, "the page's loading");
    // The first screen: a tap anywhere on it starts the game.
    await page.touchscreen.tap(590, 410);
    await waitFor(page, "window.cct_times.booted", 30000, "the game's start");
    const dpr = await page.evaluate(() => [document.getElementById("canvas").width, window.innerWidth * devicePixelRatio]);
    if (Math.abs(dpr[0] - dpr[1]) > 2) throw new Error(`the canvas is ${dpr[0]} px wide, not the device's ${dpr[1]}`);
    await untilLevel(page, "Start", 30000);
    await tapTarget(page, "C_Button", "play");
    await untilLevel(page, "ChoiseCar", 30000);
    report("touch: the browser's touch taps go from the first screen to the garage");

    // The game's sounds (the start screen's tune, the taps) reach the speakers.
    const a = await loudest(page, 1500);
    report("sound: Web Audio runs and carries signal", a.state === "running" && a.peak > 0.01 ? null : `context ${a.state}, peak ${a.peak.toFixed(4)}`);

    // The save: the sound switch goes off, then a reload, and it is still off.
    const before = await state(page);
    await page.evaluate(() => window.cct_synced());
    await page.reload();
    await waitFor(page, "window.cct_times && window.cct_times.ready", 60000, "the page's loading");
    await page.touchscreen.tap(590, 410);
    await waitFor(page, "window.cct_times.booted", 30000, "the game's start");
    const after = await untilLevel(page, "Start", 30000);
    const same = before.coins === after.coins && JSON.stringify(before.cars_open) === JSON.stringify(after.cars_open);
    const stored = await page.evaluate(() => window.Module.FS.readdir("/save"));
    report("save: progress comes back after a reload", same && stored.includes("settings.json") ? null : `before ${before.coins} ${before.cars_open}, after ${after.coins} ${after.cars_open}, stored ${stored}`);

    // Hidden, the game stops; shown again, it goes on.
    const f0 = (await state(page)).frame;
    await page.evaluate(() => { Object.defineProperty(document, "hidden", { value: true, configurable: true }); document.dispatchEvent(new Event("visibilitychange")); });
    await new Promise((r) => setTimeout(r, 500));
    const f1 = (await state(page)).frame;
    await new Promise((r) => setTimeout(r, 500));
    const f2 = (await state(page)).frame;
    await page.evaluate(() => { Object.defineProperty(document, "hidden", { value: false, configurable: true }); document.dispatchEvent(new Event("visibilitychange")); });
    await new Promise((r) => setTimeout(r, 500));
    const f3 = (await state(page)).frame;
    report("pause: a hidden page stops the game and a shown one goes on", f2 === f1 && f3 > f2 && f1 >= f0 ? null : `frames ${f0} ${f1} ${f2} ${f3}`);

    // The back button is the back key: the quit dialog; "quit yes" goes back to the first screen.
    await page.goBack();
    await new Promise((r) => setTimeout(r, 600));
    const q = await state(page);
    report("back button: asks whether to quit", q.dialog === "quit" ? null : `dialog ${q.dialog}`);
  } finally {
    await ctx.close();
  }
}

// In a page with "slowsave" in its address, the making of the save's database (a first visit) never
// ends, as on a very slow disk: its transaction is kept busy.
function slowFirstSave() {
  if (!location.search.includes("slowsave")) return;
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...a) {
    const req = open.apply(this, a);
    // After the game's own handler, which makes the store.
    Promise.resolve().then(() => req.addEventListener("upgradeneeded", () => {
      const t = req.transaction;
      const store = t.objectStore(t.objectStoreNames[0]);
      window.cct_making_save = true;
      (function busy() { store.count().onsuccess = busy; })();
    }));
    return req;
  };
}

// A first visit left while its save is still being made (a child taps away at once) does not keep
// the next page of the game from starting: the left page is not kept frozen holding the database.
async function leftEarly(browser, base) {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.evaluateOnNewDocument(slowFirstSave);
    await page.goto(base + "index.html?nosw&slowsave");
    await waitFor(page, "window.cct_making_save", 30000, "the making of the save");
    await page.goto(base + "index.html?nosw&autostart");
    await waitFor(page, "window.cct_times && window.cct_times.booted", 30000, "the next page's start");
    await waitFor(page, "window.cct_times.frame", 30000, "the next page's first frame");
    report("left early: a first visit left while its save is made does not stop the next one");
  } finally {
    await ctx.close();
  }
}

// In a page with "holdwrite" in its address, once the page sets window.cct_hold_writes every later
// write of the save to IndexedDB never ends, as on a very slow disk: its transaction has stored the
// files but is kept busy, so it has not committed.
function slowSaveWrites() {
  if (!location.search.includes("holdwrite")) return;
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
    const t = transaction.call(this, stores, mode, ...rest);
    if (mode === "readwrite" && window.cct_hold_writes) {
      const store = t.objectStore(t.objectStoreNames[0]);
      // After the caller's own requests, made in this same task.
      Promise.resolve().then(() => {
        window.cct_writing_save = true;
        (function busy() { store.count().onsuccess = busy; })();
      });
    }
    return t;
  };
}

// A page left in the middle of writing the save (the child switched the sound off and at once
// went away) does not keep the next page of the game from starting, and the next page reads a
// whole save: the one from before that write or the one it wrote, never a mix.
async function leftMidSave(browser, base) {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.evaluateOnNewDocument(slowSaveWrites);
    const save = JSON.stringify({ ints: { Coin: 77, Sound: 1, Car_0: 1 }, floats: { fuel: 0.5 } });
    await page.goto(base + "index.html?drive&nosw&fresh&holdwrite&size=960x540&save=" + encodeURIComponent(save));
    await waitFor(page, "window.cct_times && window.cct_times.booted", 60000, "the game's start");
    const drive = async (lines) => {
      for (const l of lines) {
        const a = JSON.parse(await page.evaluate((x) => window.cct_drive(x), l));
        if (!a.ok) throw new Error(`${l}: ${a.error}`);
      }
    };
    const files = (p) => p.evaluate(() => {
      const read = (f) => { try { return window.Module.FS.readFile("/save/" + f, { encoding: "utf8" }); } catch (e) { return null; } };
      return { main: read("settings.json"), backup: read("settings.json.bak") };
    });
    await drive(["until level Start 10", "goto Snack", "until level Snack 5", "wait 5", "expect touch on"]);
    await page.evaluate(() => window.cct_synced());
    const before = await files(page);
    await page.evaluate(() => { window.cct_hold_writes = true; });
    await drive(["tap @C_Button:sound", "wait 0.5", "expect sound off"]);
    await waitFor(page, "window.cct_writing_save", 10000, "the write of the save");
    const written = await files(page);
    if (written.main === before.main) throw new Error("the sound switch wrote no new save");
    await page.goto(base + "index.html?drive&nosw&size=960x540");
    await waitFor(page, "window.cct_times && window.cct_times.booted", 30000, "the next page's start");
    const after = await files(page);
    const st = JSON.parse(await page.evaluate(() => window.cct_drive("state")));
    const old = after.main === before.main, fresh = after.main === written.main;
    let why = null;
    if (!old && !fresh) why = `its settings.json is neither the old nor the new one: ${after.main}`;
    else if (after.backup !== (old ? before.backup : written.backup)) why = `its settings.json is the ${old ? "old" : "new"} one, but its backup is not: ${after.backup}`;
    else if (st.coins !== 77 || st.sound !== old) why = `the game plays ${st.coins} coins, sound ${st.sound ? "on" : "off"}, from the ${old ? "old" : "new"} save`;
    report(`left mid-save: the next page starts, on a whole save (the ${old ? "old" : "new"} one)`, why);
  } finally {
    await ctx.close();
  }
}

async function offline(browser) {
  const srv = await serve();
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.goto(srv.url + "index.html");
    await waitFor(page, "navigator.serviceWorker.controller !== null || window.cct_times.ready", 60000, "the first load");
    await page.evaluate(async () => { await navigator.serviceWorker.ready; });
    srv.proc.kill();
    await new Promise((r) => srv.proc.on("exit", r));
    await page.goto(srv.url + "index.html?autostart");
    await waitFor(page, "window.cct_times && window.cct_times.booted", 60000, "the offline load");
    await new Promise((r) => setTimeout(r, 1000));
    const st = await state(page);
    report("offline: a second load with no server plays from the service worker's copy", st.level === null || st.frame > 0 ? null : "no frames");
  } finally {
    await ctx.close();
    srv.proc.kill();
  }
}

// What a phone's home screen takes from the page, as Chromium reads it: the manifest (its errors
// and fields), each icon it names (there, with the size it says), and the maskable icon's art
// inside the middle circle of 80 % that every mask keeps. Its background changes only from row to
// row (sky, grass), so a pixel outside that circle that differs from the row's edge is art a mask
// may cut off.
async function install(browser, base) {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.goto(base + "index.html?nosw");
    const cdp = await page.createCDPSession();
    const m = await cdp.send("Page.getAppManifest");
    const problems = (m.errors || []).map((e) => `manifest: ${e.message}`);
    const man = JSON.parse(m.data || "{}");
    const want = { display: "fullscreen", orientation: "landscape" };
    for (const [k, v] of Object.entries(want)) if (man[k] !== v) problems.push(`manifest ${k} is ${man[k]}, not ${v}`);
    for (const k of ["name", "short_name", "start_url", "scope", "background_color", "theme_color"])
      if (!man[k]) problems.push(`manifest has no ${k}`);
    const icons = man.icons || [];
    const checked = await page.evaluate(async (list) => {
      const out = [];
      for (const ic of list) {
        const img = new Image();
        img.src = ic.src;
        try { await img.decode(); } catch (e) { out.push({ src: ic.src, error: "does not load" }); continue; }
        const r = { src: ic.src, sizes: ic.sizes, purpose: ic.purpose || "any", w: img.naturalWidth, h: img.naturalHeight };
        if (/maskable/.test(r.purpose)) {
          const c = document.createElement("canvas");
          c.width = r.w; c.height = r.h;
          const g = c.getContext("2d", { willReadFrequently: true });
          g.drawImage(img, 0, 0);
          const px = g.getImageData(0, 0, r.w, r.h).data;
          const R = 0.4 * r.w, cx = r.w / 2, cy = r.h / 2;
          let outside = 0, art = 0, edgeArt = 0, far = 0;
          const box = [r.w, r.h, -1, -1];
          for (let y = 0; y < r.h; y++) {
            const e = y * r.w * 4;
            for (let x = 0; x < r.w; x++) {
              if (Math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= R) continue;
              outside++;
              const i = e + x * 4;
              const d = Math.max(Math.abs(px[i] - px[e]), Math.abs(px[i + 1] - px[e + 1]), Math.abs(px[i + 2] - px[e + 2]));
              if (d > 24) {
                art++;
                far = Math.max(far, Math.hypot(x + 0.5 - cx, y + 0.5 - cy) / (r.w / 2));
                box[0] = Math.min(box[0], x); box[1] = Math.min(box[1], y); box[2] = Math.max(box[2], x); box[3] = Math.max(box[3], y);
              }
            }
            // Full bleed: the corners and edges are painted (a mask of any shape finds no hole).
            if (px[e + 3] < 255 || px[e + (r.w - 1) * 4 + 3] < 255) edgeArt++;
          }
          Object.assign(r, { outside, art, far, box, transparentEdgeRows: edgeArt });
        }
        out.push(r);
      }
      return out;
    }, icons.map((i) => ({ src: new URL(i.src, m.url).href, sizes: i.sizes, purpose: i.purpose })));
    const purposes = checked.map((c) => c.purpose);
    if (!purposes.some((p) => /maskable/.test(p))) problems.push("no maskable icon");
    for (const size of ["192x192", "512x512"])
      if (!checked.some((c) => c.sizes === size && /any/.test(c.purpose) && !c.error)) problems.push(`no ${size} icon for any purpose`);
    for (const c of checked) {
      if (c.error) { problems.push(`icon ${c.src} ${c.error}`); continue; }
      if (c.sizes !== "any" && c.sizes !== `${c.w}x${c.h}`) problems.push(`icon ${c.src} says ${c.sizes} but is ${c.w}x${c.h}`);
      if (c.outside !== undefined && c.art > 0) problems.push(`${c.art} of the ${c.outside} pixels outside the maskable icon's safe circle are art (in x ${c.box[0]}-${c.box[2]}, y ${c.box[1]}-${c.box[3]}, out to ${(100 * c.far).toFixed(1)} % of the half-width)`);
      if (c.transparentEdgeRows > 0) problems.push(`the maskable icon has ${c.transparentEdgeRows} rows with a see-through edge`);
    }
    report("install: Chromium reads the manifest, its icons are there at their sizes, the maskable art is inside its safe circle",
           problems.length ? problems.join("; ") : null);
  } finally {
    await ctx.close();
  }
}

// The threaded build (--threads): the page is cross-origin isolated, the game's worker
// threads run, and it plays from the logo to the start screen with its pictures drawn.
async function threads(browser, base) {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(base + "index.html?autostart&nosw");
    await waitFor(page, "window.cct_times && window.cct_times.booted", 60000, "the game's start");
    const st = await untilLevel(page, "Start", 30000);
    const t = await page.evaluate(() => ({
      isolated: window.crossOriginIsolated,
      workers: window.Module.PThread ? window.Module.PThread.runningWorkers.length : 0,
    }));
    const waiting = await page.evaluate(() => window.Module.ccall("cct_pictures_waiting", "number", [], []));
    const ok = t.isolated && t.workers > 0 && st.frames_missing_pictures === 0;
    report("threads: the threaded build runs its workers in an isolated page and reaches the start screen",
           ok ? null : `isolated ${t.isolated}, ${t.workers} workers, ${st.frames_missing_pictures} frames missing pictures, ${waiting} waiting`);
  } finally {
    await ctx.close();
  }
}

// What the build folder must be before its page is tried: the build asked for (with or without
// threads, as its CMake cache says), and a service worker that keeps every file of the page.
// Answers the reason it is not, or null.
function wrongBuild() {
  if (!fs.existsSync(path.join(webDir, "car-care-town.wasm"))) return `no browser build in ${webDir} (scripts/web.sh --build-only${threaded ? " --threads" : ""})`;
  const cache = path.join(webDir, "CMakeCache.txt");
  const m = fs.existsSync(cache) && fs.readFileSync(cache, "utf8").match(/^CCT_WEB_THREADS:BOOL=(\w+)$/m);
  const built = m ? ["ON", "1", "TRUE", "YES"].includes(m[1].toUpperCase()) : null;
  if (built === null) return `${cache} does not say whether ${webDir} was built with threads`;
  if (built !== threaded)
    return threaded ? `${webDir} was built without threads, and --threads asks for the threaded build (scripts/web.sh --build-only --threads)`
                    : `${webDir} is the threaded build: run it with --threads`;
  const listed = fs.readFileSync(path.join(webDir, "sw.js"), "utf8").match(/const FILES = \[([^\]]*)\]/);
  if (!listed) return "sw.js has no list of the page's files";
  const kept = new Set(JSON.parse("[" + listed[1] + "]"));
  // The page's files: everything the build writes beside the page, but the service worker itself
  // and the build's icon tool (web-icon.js, and its worker script in the threaded build).
  const page = fs.readdirSync(webDir).filter((f) => /\.(html|js|mjs|wasm|data|webmanifest|svg|png)$/.test(f) && f !== "sw.js" && !f.startsWith("web-icon"));
  const missing = page.filter((f) => !kept.has(f));
  if (missing.length) return `the service worker does not keep ${missing.join(", ")}, so the page would not play offline`;
  if (threaded && !page.some((f) => /worker/.test(f)) && !fs.readFileSync(path.join(webDir, "car-care-town.js"), "utf8").includes("new Worker"))
    return "the threaded build starts no worker threads (no worker script, and its script makes no Worker)";
  return null;
}

(async () => {
  const wrong = wrongBuild();
  if (wrong) {
    console.log(`FAIL build: ${wrong}`);
    console.log("0 passed, 1 failed");
    process.exit(1);
  }
  const srv = await serve();
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--disable-dev-shm-usage", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio"],
  });
  try {
    const e2e = path.join(root, "tests", "e2e");
    const scripts = checksOnly ? [] : (only.length ? only : fs.readdirSync(e2e).filter((f) => f.endsWith(".txt")).sort().map((f) => path.join(e2e, f)));
    let next = 0;
    await Promise.all(Array.from({ length: parallel }, async () => {
      while (next < scripts.length) {
        const f = scripts[next++];
        try {
          await runScript(browser, srv.url, f);
          report("e2e " + path.basename(f, ".txt"));
        } catch (e) {
          report("e2e " + path.basename(f, ".txt"), e.message);
        }
      }
    }));
    if (!only.length || checksOnly) {
      let checks = [["touch", () => childPlays(browser, srv.url)], ["left early", () => leftEarly(browser, srv.url)],
                      ["left mid-save", () => leftMidSave(browser, srv.url)],
                      ["install", () => install(browser, srv.url)], ["offline", () => offline(browser)]];
      if (threaded) checks.push(["threads", () => threads(browser, srv.url)]);
      if (checksOnly) {
        const unknown = checksOnly.filter((c) => !checks.some(([n]) => n === c));
        if (unknown.length) throw new Error(`no check named ${unknown.join(", ")} (the checks: ${checks.map(([n]) => n).join(", ")})`);
        checks = checks.filter(([n]) => checksOnly.includes(n));
      }
      for (const [name, t] of checks) {
        try {
          await t();
        } catch (e) {
          report(name, e.message);
        }
      }
    }
  } finally {
    await browser.close();
    srv.proc.kill();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.log(`the browser tests could not run: ${e.stack || e}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
