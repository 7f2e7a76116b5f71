#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# What the build step of pagetop_add_header_page costs a page, for the
# working tree and for an earlier commit, side by side in one run: a project
# with 1, 100 and 1000 page rules, each for a source file of its own, is
# built by Ninja one job at a time, and the time of the whole build (Ninja
# and every process it starts) is divided by the pages.
#
# usage: bench/page_rule_cost.sh [BEFORE [COUNT...]]
#   BEFORE  the commit to compare with (default: HEAD)
#   COUNT   the numbers of pages (default: 1 100 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=packaging/files.sh
. packaging/files.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'echo "FAIL: bench/page_rule_cost.sh stopped at line $LINENO: $BASH_COMMAND" >&2' ERR
before=${1:-HEAD}
shift $(($# > 0))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 100 1000)

# install NAME SOURCE: a release build of pagetop's source, installed into
# $tmp/NAME.
install() {
    cmake -S "$2" -B "$tmp/build-$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$tmp/build-$1" >/dev/null
    cmake --install "$tmp/build-$1" --prefix "$tmp/$1" >/dev/null
}
mkdir "$tmp/before-src"
git archive "$before" | tar -x -C "$tmp/before-src"
install before "$tmp/before-src"
copy_working_tree . "$tmp/after-src"
install after "$tmp/after-src"

# project COUNT: a consumer with COUNT pages, in $tmp/project-COUNT.
project() {
    local dir=$tmp/project-$1 page
    mkdir -p "$dir/in"
    {
        echo "cmake_minimum_required(VERSION 3.18)"
        echo "project(bench LANGUAGES NONE)"
        echo "find_package(pagetop CONFIG REQUIRED)"
        for ((page = 0; page < $1; page++)); do
            head -c $((page + 1)) /dev/zero >"$dir/in/$page.bin"
            echo "pagetop_add_header_page(OUTPUT pages/$page.txt MERGED \${CMAKE_SOURCE_DIR}/in/$page.bin)"
        done
        echo "add_custom_target(pages ALL DEPENDS"
        for ((page = 0; page < $1; page++)); do
            echo "    pages/$page.txt"
        done
        echo ")"
    } >"$dir/CMakeLists.txt"
}

# measure NAME COUNT: configures project COUNT against the install NAME,
# builds it, and prints the seconds of the build, wall clock and CPU, in
# all and per page.
measure() {
    local build=$tmp/build-$1-$2 times
    cmake -S "$tmp/project-$2" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$tmp/$1" >/dev/null
    TIMEFORMAT='%R %U %S'
    times=$({ time cmake --build "$build" -j 1 >/dev/null; } 2>&1)
    is_page "$build/pages/0.txt" 1 || {
        echo "FAIL: $1, $2 pages: pages/0.txt is not the page for 1 byte"
        exit 1
    }
    # shellcheck disable=SC2086 # three numbers
    set -- "$1" "$2" $times
    awk -v name="$1" -v n="$2" -v real="$3" -v cpu="$(awk "BEGIN { print $4 + $5 }")" 'BEGIN {
        printf "%-7s %6d %10.3f %10.3f %12.2f %12.2f\n", name, n, real, cpu, 1000 * real / n, 1000 * cpu / n }'
}

printf '%-7s %6s %10s %10s %12s %12s\n' rule pages "wall s" "CPU s" "wall ms/page" "CPU ms/page"
for count in "${counts[@]}"; do
    project "$count"
    measure before "$count"
    measure after "$count"
done
echo "before: $(git rev-parse --short "$before"), after: the working tree; cmake $(cmake --version | sed -n '1s/cmake version //p'), ninja $(ninja --version)"
