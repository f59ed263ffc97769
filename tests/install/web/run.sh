#!/usr/bin/env bash
# The web page in a real browser (headless Chromium, DevTools protocol):
#   tests/install/web/run.sh BUILD_WEB_DIR            every panel's pixels against the
#                                             native core's, the console, the
#                                             layout at common widths, the
#                                             times per call, the messages, the
#                                             screenshots (BUILD_WEB_DIR/screenshots/)
#   tests/install/web/run.sh BUILD_WEB_DIR --speed N  the time per call of every panel in
#                                             the browser and natively, N sessions
#                                             of each in turn, on the idlest core
# BUILD_WEB_DIR is the preset web's build (build-web/).  Ends with
# "N passed, N failed"; exits non-zero on a failure.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: tests/install/web/run.sh BUILD_WEB_DIR [--speed SESSIONS]" >&2; exit 2; }
# Debian's python3 (python3-websocket is installed for it), whatever
# python3 is first on the PATH.
exec /usr/bin/python3 "$(dirname "$0")/browser_test.py" "$@"
