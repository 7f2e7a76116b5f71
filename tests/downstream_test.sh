#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# Another project takes pagetop one way and makes a header page with it. The
# configure step says which pagetop-file it runs. The page follows the merged
# file and the program, and after a new program one build runs its rule
# (Make's writes the page again, Ninja's keeps a right one) and the next
# does nothing for it; a merged file too large for the page
# stops the build with pagetop-file's message and leaves no page; no build
# leaves a temporary; and pagetop adds no test and no install of its own to
# the project.
#
# usage: downstream_test.sh WAY CMAKE GENERATOR PROJECT PAGETOP CONFIG
#   WAY      find_package: PAGETOP is a build of pagetop, installed here
#            under a prefix that is then moved; add_subdirectory: PAGETOP is
#            pagetop's source
#   PROJECT  the downstream project's source
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
way=$1 cmake=$2 generator=$3 project=$4 pagetop=$5 config=${6:-}
build=$tmp/build
page=$build/pages/${config:+$config/}header.txt

case $way in
find_package)
    "$cmake" --install "$pagetop" --config "$config" --prefix "$tmp/install" >"$tmp/log" || stop "install failed"
    # The package is found where it is, not where it was installed.
    mv "$tmp/install" "$tmp/moved"
    way_args=("-DCMAKE_PREFIX_PATH=$tmp/moved")
    ;;
add_subdirectory)
    way_args=("-DPAGETOP_SOURCE_DIR=$pagetop")
    ;;
*)
    echo "unknown way: $way"
    exit 2
    ;;
esac

"$cmake" -S "$project" -B "$build" -G "$generator" "${way_args[@]}" -DCMAKE_BUILD_TYPE="$config" \
    "-DMERGED_INPUT=$tmp/merged.input" >"$tmp/log" 2>&1 || stop "configure failed"
case $way in
find_package) said="using $(cat "$build/pagetop-file-path-$config.txt")" ;;
add_subdirectory) said="building pagetop from $pagetop" ;;
esac
grep -qxF -- "-- pagetop: $said" "$tmp/log" || fail "the configure step does not say '-- pagetop: $said'"

# build_with_size SIZE: the merged file gets SIZE bytes, and the build runs,
# and leaves no temporary of pagetop-file's beside the page, whether it
# fails or not.
build_with_size() {
    local status left
    wait_past "$page"
    rm -f "$tmp/merged.input"
    truncate -s "$1" "$tmp/merged.input"
    "$cmake" --build "$build" --config "$config" >"$tmp/log" 2>&1
    status=$?
    left=$(find "$(dirname "$page")" -name '.pagetop-file.*' 2>/dev/null)
    [ -z "$left" ] || fail "size $1: the build left $left behind"
    return $status
}

# expect_page SIZE WORD: with a merged file of SIZE bytes, the build writes
# the header page with WORD as its first line.
expect_page() {
    build_with_size "$1" || fail "size $1: the build failed"
    is_page "$page" "$1" || fail "size $1: want first line $2, got '$(head -n 1 "$page")'"
}

# expect_no_page SIZE MESSAGE: with a merged file of SIZE bytes, the build
# stops, says MESSAGE, and leaves no page.
expect_no_page() {
    if build_with_size "$1"; then
        fail "size $1: the build went on"
    fi
    # CMake folds long messages over lines.
    tr -s ' \n' '  ' <"$tmp/log" | grep -qF "$2" || fail "size $1: the build does not say '$2'"
    if [ -e "$page" ] || [ -L "$page" ]; then
        fail "size $1: the build left $page behind"
    fi
}

expect_page 1234 0x000004d2
expect_page 70000 0x00011170
expect_page 4294967295 0xffffffff
expect_no_page 4294967296 "its size, 4294967296 bytes, does not fit in the page's 32-bit size word"
expect_page 5 0x00000005

# A newer pagetop-file runs the page's rule once, and the next build runs no
# step for the page: its log, which shows each command, names the page
# nowhere. Make, which looks at times alone, needs the page written again,
# newer than pagetop-file; Ninja looks again at what a rule wrote, so there
# a right page is kept as it is, and the steps after it with it.
tool=$(cat "$build/pagetop-file-path-$config.txt")
wait_past "$page"
touch "$tool"
mark_time
"$cmake" --build "$build" --config "$config" >"$tmp/log" 2>&1 || fail "the build failed"
if [[ $generator == Ninja* ]]; then
    grep -qF "$(basename "$page")" "$tmp/log" || fail "a newer pagetop-file did not run the page's rule"
    [ ! "$page" -nt "$tmp/marker" ] || fail "Ninja wrote a right page again after a newer pagetop-file"
else
    grep -q 'Writing the header page' "$tmp/log" || fail "a newer pagetop-file did not write the page again"
    [ "$page" -nt "$tmp/marker" ] || fail "a newer pagetop-file left the page as it was"
fi
mark_time
"$cmake" --build "$build" --config "$config" --verbose >"$tmp/log" 2>&1 || fail "the build failed"
[ -z "$(written_since "$(dirname "$page")")" ] || fail "the build after a newer pagetop-file wrote the page again"
! grep -F "$(basename "$page")" "$tmp/log" || fail "the build after a newer pagetop-file ran a step for the page"

# pagetop's tests and install rules stay out of the project's.
(cd "$build" && ctest -C "$config" -N) >"$tmp/log" 2>&1
grep -q '^Total Tests: 0$' "$tmp/log" || fail "pagetop's tests are among the project's"
"$cmake" --install "$build" --config "$config" --prefix "$tmp/project-install" >"$tmp/log" 2>&1
[ ! -e "$tmp/project-install" ] || fail "the project's install holds: $(cd "$tmp/project-install" && find . -type f)"

finish
