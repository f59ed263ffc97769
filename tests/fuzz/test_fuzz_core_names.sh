#!/usr/bin/env bash
# The core's fuzzer calls every function that <tubefx/core.h> declares: a
# routine added to the header and not to the harness fails this test,
# naming it.
#   test_fuzz_core_names.sh <core.h> <fuzz_core.cpp>
set -euo pipefail
core_h=$1 harness=$2
# The header's declarations start in column 0 (its comments do not).
routines=$(grep -E '^[A-Za-z_]' "$core_h" | grep -oE '\btubefx_[a-z0-9_]+ *\(' | tr -d ' (' | sort -u)
[ -n "$routines" ] || { echo "test_fuzz_core_names: no function found in $core_h" >&2; exit 2; }
missing=()
for r in $routines; do
   # A call (the name and an opening parenthesis), and its name in routine_names.
   grep -qE "\b$r *\(" "$harness" && grep -qF "\"$r\"" "$harness" || missing+=("$r")
done
if [ ${#missing[@]} -gt 0 ]; then
   echo "test_fuzz_core_names: $harness does not call or name: ${missing[*]}" >&2
   echo "add each to its routine list and to a case that calls it as the header allows" >&2
   exit 1
fi
echo "$harness calls all $(wc -w <<<"$routines") functions of $core_h"
