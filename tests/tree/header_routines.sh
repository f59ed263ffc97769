# Sourced by the checks that read the public routines from the headers
# (tests/install/test_names.sh, tests/tree/routine_lists.sh,
# man/test_man_pages.sh): the headers are the one list of them.
#
#   header_routines <header>...
# prints the name of every function a header declares TUBEFX_API (each
# declaration starts in column 0 with TUBEFX_API, its name before the first
# parenthesis), one a line, sorted.
header_routines() {
   sed -n 's/^TUBEFX_API[^(]*[ *]\([a-z_0-9]*\)(.*/\1/p' "$@" | sort -u
}
