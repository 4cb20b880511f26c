# Sourced by the scripts that run the browser version in headless Chromium (web-test.sh,
# web-figures.sh). `cct_web_prepare [--threads]` builds the page (web.sh --build-only), sets `out`
# to the built page's folder, installs the pinned test driver (puppeteer-core) from npm into the
# cache folder outside the clone, once per version, and exports NODE_PATH for it.
cct_web_driver_version=22.15.0

cct_web_prepare() {
  out=$(scripts/web.sh --build-only "$@" | tail -n 1)
  local mods="${XDG_CACHE_HOME:-$HOME/.cache}/car-care-town/puppeteer-core-$cct_web_driver_version"
  if [ ! -f "$mods/node_modules/puppeteer-core/package.json" ]; then
    mkdir -p "$mods"
    printf '{"name":"cct-browser-tests","private":true}\n' >"$mods/package.json"
    (cd "$mods" && npm install --no-audit --no-fund --save-exact "puppeteer-core@$cct_web_driver_version" >/dev/null)
  fi
  export NODE_PATH="$mods/node_modules"
}
