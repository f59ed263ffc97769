#!/usr/bin/env bash
# Checks the desktop entry and the icons (data/CMakeLists.txt runs it):
#   - desktop-file-validate finds nothing to say about the entry, which
#     starts tube_demo and names the icon tube_demo;
#   - make_icons, run again with --pam, writes the same PNG files as the
#     build did (the same on every run), and each PNG decodes (ImageMagick)
#     to exactly the RGBA pixels of its PAM twin;
#   - each is its size, square, with transparent corners, an opaque middle
#     and the many colours of the textured tube.
#
#   test_desktop_files.sh <tube_demo.desktop> <make_icons> <XMetal.pcx> <built icons dir> <size>...
set -euo pipefail
entry=$1 make_icons=$2 texture=$3 built=$4
shift 4
sizes="$*"

failed=0
fail() {
   echo "test_desktop_files: $*" >&2
   failed=1
}
for tool in desktop-file-validate:desktop-file-utils convert:imagemagick identify:imagemagick; do
   command -v "${tool%%:*}" >/dev/null ||
      { echo "test_desktop_files: skipped: no ${tool%%:*} (Debian package ${tool#*:})"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- the entry ----------------------------------------------------------------
said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses the entry"
[ -z "$said" ] || fail "desktop-file-validate: $said"
grep -qx 'Exec=tube_demo' "$entry" || fail "the entry does not start tube_demo"
grep -qx 'Icon=tube_demo' "$entry" || fail "the entry does not name the icon tube_demo"

# ---- the icons --------------------------------------------------------------------
"$make_icons" "$texture" "$work" --pam || fail "make_icons failed"
for s in $sizes; do
   png=$work/${s}x$s/tube_demo.png pam=$work/${s}x$s/tube_demo.pam
   cmp -s "$png" "$built/${s}x$s/tube_demo.png" || fail "${s}x$s: the built icon differs from a second run's"
   [ "$(identify -format '%m %w %h' "$png")" = "PNG $s $s" ] ||
      fail "${s}x$s: not a $s x $s PNG: $(identify "$png" 2>&1)"
   # The PAM: its header, then the pixels.
   header=$'P7\nWIDTH '$s$'\nHEIGHT '$s$'\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n'
   [ "$(stat -c %s "$pam")" -eq $((${#header} + s * s * 4)) ] && cmp -s <(head -c ${#header} "$pam") <(printf %s "$header") ||
      fail "${s}x$s: not the PAM expected"
   tail -c $((s * s * 4)) "$pam" >"$work/want.rgba"
   convert "$png" -depth 8 rgba:"$work/got.rgba"
   cmp -s "$work/got.rgba" "$work/want.rgba" || fail "${s}x$s: the PNG does not decode to the pixels drawn"
   # Alpha: the corner pixel clear, the middle one opaque.
   alpha_at() { od -An -tu1 -j $((($2 * s + $1) * 4 + 3)) -N1 "$work/want.rgba" | tr -d ' '; }
   [ "$(alpha_at 0 0)" = 0 ] || fail "${s}x$s: the top-left corner is not transparent"
   [ "$(alpha_at $((s - 1)) $((s - 1)))" = 0 ] || fail "${s}x$s: the bottom-right corner is not transparent"
   [ "$(alpha_at $((s / 2)) $((s / 2)))" = 255 ] || fail "${s}x$s: the middle is not opaque"
   colours=$(identify -format '%k' "$png")
   [ "$colours" -ge $((s * 4)) ] || fail "${s}x$s: only $colours colours, not the textured tube"
done

[ "$failed" -eq 0 ] || exit 1
echo "test_desktop_files: the entry is valid; icons $sizes are PNG files of the tube, drawn the same each run"
