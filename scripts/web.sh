#!/usr/bin/env bash
# Builds the web page, every routine of the core live in a browser (the
# preset web: the core compiled to WebAssembly by Emscripten, in
# build-web/), and serves it on this machine only:
#   scripts/web.sh [PORT]     (default 8000)
# then open the address it prints.  The page needs nothing from outside;
# Ctrl-C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages web

port=${1:-8000}
case $port in
   '' | *[!0-9]*) echo "usage: scripts/web.sh [PORT]" >&2; exit 2 ;;
esac
cmake --preset web
cmake --build --preset web
echo "tubefx in the browser: http://127.0.0.1:$port/  (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/page
