#!/usr/bin/env bash
# Instruction counts of the fixed workloads in bench/fixed_workload.c against one or more
# builds of the library, for comparing two versions on a machine that is busy with other
# work (timings would be noise there; instruction counts are not).
#   scripts/count_instructions.sh BUILD_DIR [BUILD_DIR...]
# Each BUILD_DIR holds libvelcore.so (a normal build directory). Prints, per build and
# workload, the instructions executed beyond the set-up alone. Needs valgrind.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[[ $# -ge 1 ]] || { echo "usage: $0 BUILD_DIR [BUILD_DIR...]" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for build in "$@"; do
    lib="$(cd "$build" && pwd)"
    cc -O2 -I"$root/include" "$root/bench/fixed_workload.c" -o "$work/drv" -L"$lib" -lvelcore \
        -Wl,-rpath,"$lib"
    declare -A count=()
    for w in none render merge dabs; do
        valgrind --tool=callgrind --callgrind-out-file="$work/out" "$work/drv" "$w" \
            >/dev/null 2>"$work/log"
        count[$w]="$(awk '/^(summary|totals):/ {print $2; exit}' "$work/out")"
    done
    for w in render merge dabs; do
        printf '%-40s %-7s %12d\n' "$build" "$w" "$((count[$w] - count[none]))"
    done
done
