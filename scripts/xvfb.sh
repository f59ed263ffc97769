#!/usr/bin/env bash
# A private Xvfb server on a free display, for the tests and the scripts.
# The one place that knows how the server is started, waited for and ended.
#
# Sourced by a bash script:
#   . scripts/xvfb.sh
#   xvfb_start 640x480x16 || exit 1   # exports DISPLAY, sets xvfb_pid
#   ...
#   xvfb_stop                         # in the script's EXIT trap
#
# Run as a command (the C++ end-to-end harness does this):
#   scripts/xvfb.sh 1920x1080x24
#   prints "DISPLAY PID" (e.g. ":3 12345") on one line once the server takes
#   connections, keeps it until its stdin reaches end of file or it gets
#   SIGTERM, SIGINT or SIGHUP, then ends it and exits 0.
#
# Either way a server that cannot start gives one line on stderr and status 1.

xvfb_pid=

# xvfb_start WIDTHxHEIGHTxDEPTH
xvfb_start() {
   local screen=${1:-} dir number="" i
   if ! [[ "$screen" =~ ^[1-9][0-9]*x[1-9][0-9]*x[1-9][0-9]*$ ]]; then
      echo "xvfb.sh: the screen '$screen' is not WIDTHxHEIGHTxDEPTH (e.g. 640x480x16)" >&2
      return 1
   fi
   if ! command -v Xvfb >/dev/null; then
      echo "xvfb.sh: Xvfb is not installed (Debian package xvfb; scripts/deps.sh installs it)" >&2
      return 1
   fi
   dir=$(mktemp -d) || return 1
   : >"$dir/display"
   # -displayfd: the server picks a free display and writes its number on
   # descriptor 3 once it accepts connections.  -noreset: it stays as it is
   # when its last client leaves.
   Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" </dev/null >/dev/null \
      2>"$dir/log" &
   xvfb_pid=$!
   for ((i = 0; i < 100; i++)); do
      # A whole line: the number has been written.
      if read -r number <"$dir/display" && [ -n "$number" ]; then
         break
      fi
      number=""
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
   done
   if [ -z "$number" ]; then
      local why
      why=$(grep -v '^$' "$dir/log" | tail -n 1)
      rm -rf "$dir"
      xvfb_stop
      echo "xvfb.sh: Xvfb ($screen) did not start within 10 s${why:+: $why}" >&2
      return 1
   fi
   rm -rf "$dir"
   export DISPLAY=":$number"
}

# Ends the server started by xvfb_start, if any: SIGTERM, SIGKILL after 5 s.
xvfb_stop() {
   [ -n "$xvfb_pid" ] || return 0
   local pid=$xvfb_pid state i
   xvfb_pid=
   kill "$pid" 2>/dev/null || true
   for ((i = 0; i < 50; i++)); do
      # Gone, or a zombie that only waits to be reaped.
      state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || state=""
      [ -z "$state" ] || [ "$state" = Z ] && break
      sleep 0.1
   done
   kill -9 "$pid" 2>/dev/null || true
   wait "$pid" 2>/dev/null || true
   return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
   trap 'xvfb_stop; exit 0' TERM INT HUP
   xvfb_start "${1:-}" || exit 1
   echo "$DISPLAY $xvfb_pid"
   # Until whoever started it closes our stdin (or ends).
   while read -r _; do :; done
   xvfb_stop
   exit 0
fi
