#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# A manual page renders without a single warning from groff or man, and its
# header names the version. What it says is what its program does: the exit
# statuses, the page's size, and its examples, copied from what man shows
# and run: they write the page, and the Makefiles do what the page says of
# them under make.
#
# usage: manual_test.sh PAGE VERSION [TOOL]
#   PAGE  pagetop.1 or pagetop-file.1, as the build makes it
#   TOOL  the built program it is the manual page of, where it runs here
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
page=$1 version=$2 tool=${3:-}
grep -q "^\.TH PAGETOP[-A-Z]* 1 [0-9-]* \"pagetop $version\" " "$page" ||
    stop "the manual page's .TH does not name version $version: $(grep '^\.TH' "$page")"
{ command -v groff && command -v man; } >/dev/null || skip "needs groff and man"
warnings=$(groff -man -ww -z "$page" 2>&1 && man --warnings -l "$page" 2>&1 >/dev/null) ||
    stop "the manual page does not render: $warnings"
[ -z "$warnings" ] || stop "the manual page renders with warnings: $warnings"
[ -n "$tool" ] || finish

# What a reader sees, as a terminal shows it: no tabs, no overstrikes.
MANWIDTH=200 man -l "$page" 2>/dev/null | col -bx >"$tmp/man.txt"
# section NAME: the lines of the section NAME.
section() {
    sed -n "/^$1\$/,/^[A-Z][A-Z ]*\$/p" "$tmp/man.txt" | sed '1d;$d'
}

# examples: the indented lines of EXAMPLES, as a reader copies them, one
# file for each, $tmp/example1, $tmp/example2 and on.
section EXAMPLES | awk -v out="$tmp/example" -v n=1 '
    /^           / { print substr($0, 12) >(out n); inside = 1; next }
    /^$/ { if (inside) print "" >(out n); next }
    { if (inside) n++; inside = 0 }'
mkdir "$tmp/run"
head -c 1234 /dev/zero >"$tmp/run/merged.bin"
PATH=$(cd "$(dirname "$tool")" && pwd):$PATH

# statuses STATUS...: the exit statuses that EXIT STATUS lists are these.
statuses() {
    local listed
    listed=$(section 'EXIT STATUS' | sed -n 's/^       \([0-9][0-9]*\)  .*/\1/p' | tr '\n' ' ')
    [ "$listed" = "$* " ] || fail "the manual page lists the exit statuses '$listed', the tool gives $*"
}

case $(basename "$page") in
pagetop.1)
    bytes=$("$tool" 5 | wc -c)
    tr -s ' \n' '  ' <"$tmp/man.txt" | grep -qF "The page is $bytes bytes" ||
        fail "the manual page does not say that the page is $bytes bytes"
    # 0 for the page and the help text, and for a full disk the one it says so of.
    { "$tool" 5 >/dev/null && "$tool" >/dev/null; } || fail "the page or the help text does not exit 0"
    "$tool" 5 >/dev/full 2>/dev/null
    full=$?
    statuses 0 "$full"
    section 'EXIT STATUS' | sed -n "/^       $full  /,/^\$/p" | grep -q 'could not take it all' ||
        fail "the manual page does not give status $full for a full disk"
    # The shell script, then the Makefile.
    (cd "$tmp/run" && sh "$tmp/example1") || fail "the shell example fails: $(cat "$tmp/example1")"
    is_page "$tmp/run/header.txt" 1234 || fail "the shell example writes no page for 1234"
    rm -f "$tmp/run/header.txt"
    (cd "$tmp/run" && make -f "$tmp/example2" >/dev/null 2>&1) || fail "the Makefile example fails: $(cat "$tmp/example2")"
    is_page "$tmp/run/header.txt" 1234 || fail "the Makefile example writes no page for 1234"
    ;;
pagetop-file.1)
    "$tool" "$tmp/run/merged.bin" "$tmp/page" || fail "a page does not exit 0"
    "$tool" "$tmp/run/missing.bin" "$tmp/page" 2>/dev/null
    missing=$?
    "$tool" 2>/dev/null
    statuses 0 "$missing" $?
    # The Makefiles, as make users run them. After the merged file is
    # written again, at the same size, and after pagetop-file changes, the
    # rule runs once, and then make has nothing to do. Under make -i a
    # failed run leaves no page. The rule names the program's path, and
    # make takes none with a space, as $tmp's has; where no pagetop-file is
    # found, make says it lacks one.
    bin=$(mktemp -d)
    trap 'rm -rf "$tmp" "$bin"' EXIT
    cp "$tool" "$bin/"
    make=$(command -v make)
    # make_example N [ARG...]: make, with example N, in $tmp/run.
    make_example() {
        local example=$1
        shift
        (cd "$tmp/run" && PATH=$bin:$PATH "$make" -f "$tmp/example$example" "$@" >"$tmp/log" 2>&1)
    }
    # once N WHAT: make, with example N, writes the page again after WHAT;
    # then make -q finds it up to date, and another make writes nothing.
    once() {
        mark_time
        make_example "$1" || fail "the Makefile example fails after $2: $(cat "$tmp/log")"
        [ "$tmp/run/header.txt" -nt "$tmp/marker" ] || fail "make does not write the page after $2"
        make_example "$1" -q || fail "make runs the rule again after $2, though the page is up to date"
        mark_time
        make_example "$1" || fail "the Makefile example fails after $2, run twice"
        [ -z "$(written_since "$tmp/run")" ] || fail "a second make after $2 writes $(written_since "$tmp/run")"
    }
    # no_install N: with no pagetop-file to find, make names what it lacks.
    no_install() {
        mkdir -p "$tmp/nothing"
        (cd "$tmp/run" && PATH=$tmp/nothing "$make" -f "$tmp/example$1" >"$tmp/log" 2>&1) &&
            fail "example $1 builds without a pagetop-file"
        grep -qF "No rule to make target 'pagetop-file'" "$tmp/log" ||
            fail "example $1 without a pagetop-file says: $(cat "$tmp/log")"
    }
    make_example 1 || fail "the Makefile example fails: $(cat "$tmp/example1")"
    is_page "$tmp/run/header.txt" 1234 || fail "the Makefile example writes no page for 1234"
    wait_past "$tmp/run/header.txt"
    touch "$tmp/run/merged.bin"
    once 1 "the merged file is written again"
    wait_past "$tmp/run/header.txt"
    touch "$bin/pagetop-file"
    once 1 "pagetop-file changes"
    no_install 1
    head -c 99 /dev/zero >"$tmp/run/merged.bin"
    make_example 1 -q && fail "make -q takes the page for up to date after the merged file changed"
    rm "$tmp/run/merged.bin"
    mkdir "$tmp/run/merged.bin"
    make_example 1 -i || fail "make -i fails"
    [ ! -e "$tmp/run/header.txt" ] || fail "under make -i, a failed run leaves a page"

    # The pattern rule, for a tree of two images: a page beside each, and
    # when one image changes, its page alone is written again.
    rm -rf "$tmp/run"
    mkdir -p "$tmp/run/images/app"
    head -c 1234 /dev/zero >"$tmp/run/images/boot.bin"
    head -c 70000 /dev/zero >"$tmp/run/images/app/app.bin"
    make_example 2 || fail "the pattern rule example fails: $(cat "$tmp/log")"
    is_page "$tmp/run/images/boot.header.txt" 1234 || fail "the pattern rule writes no page for images/boot.bin"
    is_page "$tmp/run/images/app/app.header.txt" 70000 || fail "the pattern rule writes no page for images/app/app.bin"
    wait_past "$tmp/run/images/app/app.header.txt"
    head -c 99 /dev/zero >"$tmp/run/images/app/app.bin"
    mark_time
    make_example 2 || fail "the pattern rule example fails after an image changed: $(cat "$tmp/log")"
    is_page "$tmp/run/images/app/app.header.txt" 99 || fail "the pattern rule does not follow images/app/app.bin"
    [ "$(written_since "$tmp/run")" = "$tmp/run/images/app/app.header.txt" ] ||
        fail "after images/app/app.bin changed, make writes: $(written_since "$tmp/run")"
    make_example 2 -q || fail "make runs the pattern rule again, though the pages are up to date"
    no_install 2
    ;;
esac
finish
