#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# What one page costs a release build of pagetop's source, beside a plain C program
# that prints the same page with printf: write calls (strace), shared
# libraries loaded (ldd), and instructions run by the whole process, start-up
# included (callgrind, which counts the same on every run). Exits 1 when the
# tool is over its bounds.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A step that fails says which it was: a measurement that reads a tool's
# output would otherwise end the script without a word.
trap 'echo "FAIL: bench/cost.sh stopped at line $LINENO: $BASH_COMMAND" >&2' ERR
# The tool as released, built here from this source, and nothing else.
cmake -S . -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$tmp/build" >/dev/null
tool=$tmp/build/pagetop
cc -O2 -o "$tmp/printf_page" bench/printf_page.c

# Each program's write calls, the shared libraries it loads and the
# instructions it runs, for one page: the printf program first, whose count
# is the base, then the tool, whose counts the bounds below read.
printf '%-14s %6s  %-24s %12s\n' program writes libraries instructions
for program in "$tmp/printf_page" "$tool"; do
    strace -o "$tmp/strace" -e trace=write "$program" 1234 >"$tmp/page"
    writes=$(grep -c '^write(' "$tmp/strace")
    libraries=$(ldd "$program" | awk '$1 !~ /^(linux-vdso|\/)/ { printf "%s ", $1 }')
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$tmp/callgrind" "$program" 1234 >"$tmp/page"
    instructions=$(sed -n 's/.*Collected : //p' "$tmp/callgrind")
    base=${base:-$instructions}
    ratio=$(awk "BEGIN { printf \"%.3f\", $instructions / $base }")
    printf '%-14s %6s  %-24s %12s (%sx)\n' "$(basename "$program")" "$writes" "$libraries" "$instructions" "$ratio"
done

# The bounds: the page leaves in at most 2 write calls, nothing loads but the
# C library, and the whole process runs at most 1.05 times the instructions
# of the printf program. Counts, not times, so they hold on a busy machine.
status=0
[ "$writes" -le 2 ] || { echo "FAIL: more than 2 write calls for a page"; status=1; }
[ "$libraries" = "libc.so.6 " ] || { echo "FAIL: loads $libraries"; status=1; }
awk "BEGIN { exit !($instructions <= 1.05 * $base) }" ||
    { echo "FAIL: more than 1.05 times the instructions of the printf program"; status=1; }
# pagetop-file, too, loads nothing but the C library.
libraries=$(ldd "$tmp/build/pagetop-file" | awk '$1 !~ /^(linux-vdso|\/)/ { printf "%s ", $1 }')
[ "$libraries" = "libc.so.6 " ] || { echo "FAIL: pagetop-file loads $libraries"; status=1; }
exit $status
