#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# Every way a build may make the merged file (tests/layouts/): after the
# merged file changes, one build writes every page right, and a second
# build writes nothing, in a build folder whose path has a space and an
# apostrophe. A pagetop-file that dies by a signal stops the build and leaves
# no page.
#
# usage: layouts_test.sh CMAKE GENERATOR SOURCE [CMAKE_ARG...]
#   SOURCE     pagetop's source
#   CMAKE_ARG  for the project, such as a toolchain file for another
#              machine, which makes pagetop build a host pagetop
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
cmake=$1 generator=$2 source=$3
shift 3
context=$generator
build="$tmp/pagetop's build"

# build_with_size SIZE: the input, and its copy "in;put.bin", get SIZE
# bytes, one build runs, and every page must name SIZE.
build_with_size() {
    wait_past "$build/pages/command.txt"
    head -c "$1" /dev/zero >"$tmp/input"
    cp "$tmp/input" "$tmp/in;put.bin"
    cp "$tmp/input" "$tmp/in>put.bin"
    "$cmake" --build "$build" --config Release >"$tmp/log" 2>&1 || fail "size $1: the build failed"
    local page
    for page in command plain post-build other-command rewritten declared semicolon angle outside keyword; do
        [ -f "$build/pages/$page.txt" ] || fail "size $1: no pages/$page.txt"
    done
    for page in "$build"/pages/*.txt "$build"/pages/*/*.txt "$build"/other/pages/*.txt; do
        [ -f "$page" ] || continue
        is_page "$page" "$1" || fail "size $1: ${page#"$build/"} says $(head -n 1 "$page")"
    done
    grep -qF "Writing the header page of $tmp/in;put.bin into $build/pages/semicolon.txt" "$tmp/log" ||
        fail "size $1: the log does not name in;put.bin and its page"
}

# expect_nothing_to_do: a second build writes no file, and names no page
# written, but the merged files that custom targets write at every build;
# and, under Make, which looks at times alone, the page of the one that the
# rule follows.
expect_nothing_to_do() {
    mark_time
    "$cmake" --build "$build" --config Release >"$tmp/log" 2>&1 || fail "the second build failed"
    local changed named rewritten='/(rewritten|declared|keyword)\.bin$'
    [[ $generator == Ninja* ]] || rewritten='/(rewritten|declared|keyword)\.bin$|/pages/declared\.txt$'
    changed=$(written_since "$build" | grep -Ev "$rewritten")
    [ -z "$changed" ] || fail "a second build wrote: $changed"
    named=$(grep '^Writing the header page' "$tmp/log" | grep -Ev "$rewritten")
    [ -z "$named" ] || fail "a second build said: $named"
}

head -c 1 /dev/zero >"$tmp/input"
cp "$tmp/input" "$tmp/in;put.bin"
cp "$tmp/input" "$tmp/in>put.bin"
# configure DIR ARG...: configures the project in DIR.
configure() {
    local dir=$1
    shift
    "$cmake" -S "$source/tests/layouts" -B "$dir" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
        -DPAGETOP_SOURCE="$source" -DINPUT="$tmp/input" "$@" >"$tmp/log" 2>&1
}

configure "$build" "$@" || stop "configure failed"
for size in 1234 3024 1024; do
    build_with_size $size
    expect_nothing_to_do
done

# The page of the target named like a keyword, alone, in a new build folder:
# its rule runs that target first, or finds no merged file.
configure "$tmp/keyword-build" || fail "configure failed"
"$cmake" --build "$tmp/keyword-build" --config Release --target keyword-page >"$tmp/log" 2>&1 ||
    fail "the page of the target COMMENT, alone: $(tail -n 3 "$tmp/log")"
is_page "$tmp/keyword-build/pages/keyword.txt" "$(wc -c <"$tmp/input")" || fail "the page of the target COMMENT, alone, is wrong"

# A pagetop-file killed by a signal, with pagetop beside it.
mkdir "$tmp/killed"
printf '#!/bin/sh\nkill -KILL $$\n' >"$tmp/killed/pagetop-file"
cp "$(type -P true)" "$tmp/killed/pagetop"
chmod +x "$tmp/killed/pagetop-file"
configure "$tmp/killed-build" -DPAGETOP_FILE_HOST_EXECUTABLE="$tmp/killed/pagetop-file" || fail "configure failed"
if "$cmake" --build "$tmp/killed-build" --config Release >"$tmp/log" 2>&1; then
    fail "the build went on after pagetop-file was killed"
fi
left=$(find "$tmp/killed-build/pages" "$tmp/killed-build/other/pages" -type f 2>/dev/null)
[ -z "$left" ] || fail "a killed pagetop-file left: $left"
finish
