#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# The README's CMake examples that call pagetop_add_header_page, as
# written, in a project of their own that finds an installed pagetop: the
# firmware's image made by its executable's POST_BUILD step, a merged file
# made by a command, and one named by generator expressions. After one
# build every page names its merged file's size, and the log names the
# page; after a change too; and a second build does nothing.
#
# usage: readme_test.sh CMAKE GENERATOR PAGETOP_BUILD CONFIG
#   PAGETOP_BUILD  a build of pagetop, installed here
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
cmake=$1 generator=$2 pagetop=$3 config=$4
context=$generator
source=$(cd "$(dirname "$0")/.." && pwd)
command -v cc >/dev/null || skip "needs cc, for the POST_BUILD example's executable"
project=$tmp/project build=$tmp/build

# example N: the README's Nth cmake block.
example() {
    awk -v n="$1" '/^```/ { if (inside) exit; if ($0 == "```cmake" && ++k == n) { inside = 1; next } }
        inside' "$source/README.md"
}

# build: builds the project, its output in $tmp/log.
build() {
    "$cmake" --build "$build" --config "$config" >"$tmp/log" 2>&1 || fail "the build failed"
}

# expect_page FILE MERGED: FILE is the header page of the file MERGED.
expect_page() {
    is_page "$1" "$(wc -c <"$2")" || fail "$1 does not name the size of $2: $(head -n 1 "$1")"
}

# expect_nothing_to_do: a second build writes no file.
# Ninja shows each step it runs: the pages of the firmware's declared image
# and of the command's output follow their files, so their steps do not
# run; the page of a file an expression names runs at every build.
expect_nothing_to_do() {
    mark_time
    build
    local changed
    changed=$(written_since "$build")
    [ -z "$changed" ] || fail "a second build wrote: $changed"
    [[ $generator != Ninja* ]] || ! grep -E '/(images/fw\.header|header)\.txt"?$' "$tmp/log" ||
        fail "a second build ran the step of a page whose merged file had not changed"
}

"$cmake" --install "$pagetop" --config "$config" --prefix "$tmp/install" >"$tmp/log" || stop "install failed"

# The examples, each as written, in a project that has what they say the
# build has: the firmware's source main.c, and the files boot.bin and
# app.bin. The second example takes pagetop's source from git, and is not
# built here; the one with generator expressions needs CMake 3.24.
cmake_version=$("$cmake" --version | sed -n '1s/^cmake version //p')
with_generator_expressions=false
[ "$(printf '%s\n' 3.24 "$cmake_version" | sort -V | head -n 1)" != 3.24 ] || with_generator_expressions=true
mkdir "$project"
{
    echo 'cmake_minimum_required(VERSION 3.18)'
    echo 'project(readme LANGUAGES C)'
    example 1
    example 3
    ! $with_generator_expressions || example 4
} >"$project/CMakeLists.txt"
echo 'int main(void) { return SIZE; }' >"$project/main.c"
head -c 100 /dev/zero >"$project/boot.bin"
head -c 1134 /dev/zero >"$project/app.bin"

# expect_pages: every example's page names its merged file's size.
expect_pages() {
    expect_page "$build/header.txt" "$build/merged.bin"
    expect_page "$build/images/fw.header.txt" "$build/fw.bin"
    # Beside the executable, in its configuration's folder.
    local folder=$build
    [ "$generator" != "Ninja Multi-Config" ] || folder=$build/$config
    ! $with_generator_expressions || expect_page "$build/pages/$config/fw.header.txt" "$folder/fw.bin"
}

"$cmake" -S "$project" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE="$config" \
    -DCMAKE_PREFIX_PATH="$tmp/install" -DCMAKE_C_FLAGS=-DSIZE=1 >"$tmp/log" 2>&1 || stop "configure failed"
build
expect_pages
grep -q 'Writing the header page of .*/fw.bin into .*/images/fw.header.txt' "$tmp/log" ||
    fail "the log does not name the page it writes: $(grep 'Writing the header page' "$tmp/log")"
expect_nothing_to_do

# The merged files grow, and their pages follow them in one build.
head -c 70000 /dev/zero >"$project/app.bin"
{ echo 'static volatile char big[100000] = {1};'; echo 'int main(void) { return big[SIZE]; }'; } >"$project/main.c"
build
expect_pages
expect_nothing_to_do
finish
