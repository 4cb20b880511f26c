// A static server of a browser build folder on a free localhost port (scripts/web-serve.py), for the
// browser tests and the browser figures. Resolves with the server process and its address.
"use strict";
const { spawn } = require("child_process");
const path = require("path");

function serve(root, webDir) {
  return new Promise((resolve, reject) => {
    const p = spawn("python3", [path.join(root, "scripts", "web-serve.py"), webDir, "0"], { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    p.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/http:\/\/localhost:(\d+)\//);
      if (m) resolve({ proc: p, url: `http://localhost:${m[1]}/` });
    });
    p.on("exit", (c) => reject(new Error(`the server stopped (${c})`)));
  });
}

module.exports = { serve };
