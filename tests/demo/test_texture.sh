#!/usr/bin/env bash
# Checks the demo's texture generator, which needs no Allegro:
#   - it writes XMetal.pcx byte for byte as it always has (the SHA-256 below
#     is that of the file its first version wrote through Allegro 4's
#     save_pcx; test_pcx_allegro checks that save_pcx writes these bytes for
#     the image the file holds);
#   - the build's XMetal.pcx is that file;
#   - a file it cannot write, or a wrong command line, gives one line on
#     stderr and a non-zero exit.
#
#   test_texture.sh <the build's XMetal.pcx> [emulator...] <make_texture>
# (in a cross build, the emulator's command before the program).
set -euo pipefail
built=$1
shift
make_texture=("$@")
want=2e8f28e4e8a9a37c2082ca78dfad17e4eb6e119edd9198cb2e25a6d9aabc6a77
failed=0
fail() {
   echo "test_texture: $*" >&2
   failed=1
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"${make_texture[@]}" "$scratch/XMetal.pcx" || fail "make_texture failed (status $?)"
got=$(sha256sum <"$scratch/XMetal.pcx" | cut -d' ' -f1)
[ "$got" = "$want" ] || fail "XMetal.pcx has SHA-256 $got, want $want ($(stat -c %s "$scratch/XMetal.pcx") bytes)"
cmp -s "$scratch/XMetal.pcx" "$built" || fail "$built is not the file make_texture writes"

# One line naming the file and the cause, status 1; status 2 for usage.
status=0
err=$("${make_texture[@]}" "$scratch/no/such/dir/XMetal.pcx" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "an unwritable path gave status $status, want 1"
[ "$err" = "make_texture: cannot write $scratch/no/such/dir/XMetal.pcx: No such file or directory" ] ||
   fail "an unwritable path gave the message: $err"
if [ -w /dev/full ]; then
   status=0
   err=$("${make_texture[@]}" /dev/full 2>&1 >/dev/null) || status=$?
   [ "$status" -eq 1 ] && [ "$err" = "make_texture: cannot write /dev/full: No space left on device" ] ||
      fail "a full disk gave status $status and the message: $err"
fi
status=0
err=$("${make_texture[@]}" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 2 ] && [ "$err" = "usage: make_texture OUTPUT.pcx" ] ||
   fail "no argument gave status $status and the message: $err"

[ "$failed" -eq 0 ] && echo "test_texture: XMetal.pcx as it always was; errors named"
exit "$failed"
