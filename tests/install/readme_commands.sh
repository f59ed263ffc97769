#!/usr/bin/env bash
# The README's picture commands in their short settings, as on a fresh
# machine:
#   tests/install/readme_commands.sh BUILD_DIR
# runs scripts/bench.sh --quick, scripts/gallery.sh and scripts/screenshot.sh,
# each into a scratch folder under BUILD_DIR/readme, and checks that each
# exits 0, writes a non-empty report where it writes one and PNG files that an
# image library opens, and leaves docs/ as it was.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -eq 1 ] || { echo "usage: tests/install/readme_commands.sh BUILD_DIR" >&2; exit 2; }
build=$(realpath "$1")
scratch="$build/readme"
rm -rf "$scratch"
mkdir -p "$scratch"

python=/usr/bin/python3
[ -x "$python" ] || python=python3
failed=0
fail() {
   echo "readme_commands: $*" >&2
   failed=1
}

# Each PNG given opens and has pixels.
pngs_open() {
   "$python" - "$@" <<'PY'
import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.image as image
for path in sys.argv[1:]:
    try:
        a = image.imread(path)
    except Exception as e:
        sys.exit(f"{path}: cannot be read as a PNG: {e}")
    if a.ndim < 2 or a.shape[0] == 0 or a.shape[1] == 0:
        sys.exit(f"{path}: no pixels")
PY
}

docs_state() {
   (cd "$root" && find docs -type f -print0 | sort -z | xargs -0 sha1sum)
}
before=$(docs_state)

# name, command...: runs it with its output in the scratch folder's log.
run() {
   local name=$1
   shift
   echo "readme_commands: $name"
   if ! timeout 900 "$@" >"$scratch/$name.log" 2>&1; then
      fail "$name failed; the end of its output:"
      tail -n 20 "$scratch/$name.log" >&2
      return 1
   fi
}

if run bench env BUILD_DIR="$build/readme-bench-build" "$root/scripts/bench.sh" --quick "$scratch/bench"; then
   [ -s "$scratch/bench/performance.md" ] || fail "bench.sh wrote no report"
   pngs_open "$scratch/bench/performance.png" || fail "bench.sh's chart does not open"
fi

if run gallery env BUILD_DIR="$build" "$root/scripts/gallery.sh" "$scratch/gallery"; then
   shopt -s nullglob
   pictures=("$scratch"/gallery/*.png)
   [ ${#pictures[@]} -gt 0 ] || fail "gallery.sh wrote no pictures"
   [ ${#pictures[@]} -eq 0 ] || pngs_open "${pictures[@]}" || fail "a gallery picture does not open"
fi

if run screenshot env BUILD_DIR="$build" "$root/scripts/screenshot.sh" "$scratch/screenshot"; then
   pngs_open "$scratch/screenshot/screenshot.png" || fail "screenshot.sh's picture does not open"
fi

[ "$(docs_state)" = "$before" ] || fail "a command changed docs/ (the short settings write only to their folder)"
[ "$failed" -eq 0 ] && echo "readme_commands: all three commands work"
exit "$failed"
