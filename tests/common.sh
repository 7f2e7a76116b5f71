# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the test scripts: what each of them does the same way, and,
# from packaging/files.sh, what they know of pagetop's files as the CI and
# release scripts do: copy_working_tree, is_page and package_files.
# shellcheck source=packaging/files.sh
. "$(dirname "${BASH_SOURCE[0]}")/../packaging/files.sh"

# A folder of the script's own, $tmp, gone when the script ends. Its path
# has a space, which every build in it must take.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pagetop test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0

# fail MESSAGE: reports a check that failed, with the start of the last
# step's output, $tmp/log, and goes on. $context, where the script sets
# it, says which case failed.
fail() {
    echo "FAIL${context:+ ($context)}: $1"
    # A step that looped may have written gigabytes.
    [ ! -s "$tmp/log" ] || sed '301{s/.*/[and more in the log]/;q}' "$tmp/log"
    failures=$((failures + 1))
}

# stop MESSAGE: fail, where nothing after it can be checked.
stop() {
    fail "$1"
    finish
}

# skip REASON: the machine lacks what the test needs. The reason also goes
# into the note that ctest prints after its run (tests/CMakeLists.txt).
skip() {
    echo "skipped: $1"
    if [ -n "${PAGETOP_SKIP_NOTE:-}" ]; then
        mkdir -p "$(dirname "$PAGETOP_SKIP_NOTE")" && echo "$1" >"$PAGETOP_SKIP_NOTE"
    fi
    exit 77
}

# finish: ends the script, with status 1 if a check failed.
finish() {
    [ "$failures" -eq 0 ] || echo "$failures failed"
    exit $((failures > 0))
}

# working_tree_repo SOURCE DEST: makes DEST a git repository whose one
# commit holds SOURCE's working tree, and prints that commit.
working_tree_repo() {
    copy_working_tree "$1" "$2" &&
        git -C "$2" init -q &&
        git -C "$2" add -A &&
        git -C "$2" -c user.name=test -c user.email=test@pagetop.invalid commit -q -m "working tree" &&
        git -C "$2" rev-parse HEAD
}

# readme_block README LANGUAGE N: the Nth block of LANGUAGE in the file
# README, as a user copies it.
readme_block() {
    awk -v lang="$2" -v n="$3" '/^```/ { if (inside) exit; if ($0 == "```" lang && ++k == n) { inside = 1; next } }
        inside' "$1"
}

# wait_past FILE: waits until a file written now looks newer than FILE. A
# file system stamps times by the clock tick, not the instant: an input
# written in the tick that wrote its output looks no newer, and make and
# Ninja rightly keep the output.
wait_past() {
    until touch "$tmp/now" && [ "$tmp/now" -nt "$1" ]; do
        sleep 0.01
    done
}

# mark_time: notes the time for written_since, and waits past it, so that
# whatever is written next has a newer time stamp.
mark_time() {
    touch "$tmp/marker"
    wait_past "$tmp/marker"
}

# written_since DIR: the files in DIR written since mark_time, but for the
# build tools' own records of dependencies, which a build with nothing to do
# may write again.
written_since() {
    find "$1" -newer "$tmp/marker" -type f ! -name '.ninja_*' ! -name 'compiler_depend.*'
}
