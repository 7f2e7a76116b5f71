#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# The decisions of the scripts that run the checks, which no other check
# would notice going wrong: .ci/check skips a check whose tools are
# missing, and names them, but fails under CI=true; .ci/debian11 does the
# same when it is not given the release files; .ci/setup's check of an npm
# tarball against its pinned hash refuses one that differs; the copy of a
# working tree that tests take (packaging/files.sh) holds its uncommitted
# changes and its new files; and bench/cost.sh names the step that failed.
#
# usage: checks_test.sh
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
source=$(cd "$(dirname "$0")/.." && pwd)
{ command -v git && command -v cc; } >/dev/null || skip "needs git and cc"
# A source tarball may leave CI's scripts out.
[ -d "$source/.ci" ] || skip "needs .ci/, which this copy of pagetop's source lacks"

# programs DIR TOOL...: makes DIR a folder for PATH with bash and the basic
# commands the scripts run, and a stand-in for each TOOL that succeeds.
# Its cmake says so and fails, which stops a script that gets that far.
programs() {
    local dir=$1 tool
    shift
    mkdir -p "$dir"
    for tool in bash dirname awk sed grep wc tail; do
        ln -s "$(command -v "$tool")" "$dir/$tool"
    done
    for tool in "$@"; do
        printf '#!/bin/sh\nexit 0\n' >"$dir/$tool"
    done
    printf '#!/bin/sh\necho "cmake ran" >&2\nexit 3\n' >"$dir/cmake"
    chmod +x "$dir"/*
}

# .ci/check's first check needs shellcheck and reuse, each of them. The
# decisions: TOOLS it finds, CI, then its exit status (3: it went on to
# cmake) and the lines it says of skipping and failing.
while read -r tools ci status said; do
    [ "$tools" != - ] || tools=
    [ "$ci" != - ] || ci=
    context=".ci/check with '$tools'${ci:+, CI=$ci}"
    rm -rf "$tmp/programs"
    IFS=, read -ra present <<<"$tools"
    programs "$tmp/programs" "${present[@]}" clang-format
    PATH=$tmp/programs CI=$ci "$source/.ci/check" >"$tmp/log" 2>&1
    got=$?
    [ "$got" = "$status" ] || fail "exit status $got, not $status"
    [ "$(grep -E '^(skipped|FAIL):' "$tmp/log")" = "$said" ] || fail "does not say only '$said'"
done <<'EOF'
shellcheck,reuse  -    3
shellcheck        -    3 skipped: needs reuse (.ci/setup installs it)
reuse             -    3 skipped: needs shellcheck (.ci/setup installs it)
shellcheck        true 1 FAIL: needs reuse (.ci/setup installs it); under CI=true nothing is skipped
-                 true 1 FAIL: needs shellcheck reuse (.ci/setup installs it); under CI=true nothing is skipped
EOF
context=

# .ci/debian11 without the release files: it says it skips their checks,
# and under CI=true it fails at once. A Debian 11 system that is not there
# stops it once it has said so.
export PAGETOP_CI_TOOLS=$tmp/ci-tools
for ci in true ""; do
    context=".ci/debian11 without the release files${ci:+, CI=$ci}"
    rm -rf "$tmp/ci-tools"
    CI=$ci "$source/.ci/debian11" >"$tmp/log" 2>&1
    case $ci in
    true) want="FAIL: needs the release files (packaging/release.sh), to check them on Debian 11; under CI=true nothing is skipped" ;;
    *) want="skipped: needs the release files (packaging/release.sh), to check them on Debian 11" ;;
    esac
    grep -qxF "$want" "$tmp/log" || fail "does not say '$want'"
    [ "$ci" != true ] || [ ! -e "$tmp/ci-tools" ] || fail "went on"
done

# check_integrity, which .ci/setup asks before it unpacks an npm tarball:
# the bytes of the tarball (- for none), the integrity hash it is checked
# against (- for none; "nothing" for the sha512 of no bytes, in npm's form),
# and whether it is taken. A refusal names the file and the hash it has.
nothing=sha512-z4PhNX7vuL3xVChQ1m2AB9Yg5AULVxXcg/SpIdNs6c5H0NE8XYXysP+DGNKHfuwvY7kxvUdBeoGlODJ6+SfaPg==
while read -r bytes integrity taken; do
    context="check_integrity of '$bytes' against $integrity"
    [ "$bytes" != - ] || bytes=
    [ "$integrity" != - ] || integrity=
    [ "$integrity" != nothing ] || integrity=$nothing
    printf '%s' "$bytes" >"$tmp/package.tgz"
    (. "$source/.ci/tools.sh" && check_integrity "$tmp/package.tgz" "$integrity") >"$tmp/log" 2>&1
    got=$?
    case $taken in
    yes) [ "$got" = 0 ] || fail "refused" ;;
    *)
        [ "$got" != 0 ] || fail "taken"
        grep -qF "FAIL: $tmp/package.tgz is not what .ci/tools.sh pins: its integrity is sha512-" "$tmp/log" ||
            fail "does not say why it refuses"
        ;;
    esac
done <<'EOF'
-        nothing                                   yes
x        nothing                                   no
-        -                                         no
-        sha1-2jmj7l5rSw0yVb/vlWAYkK/YBwk=         no
EOF
context=

# copy_working_tree, on a repository whose working tree has a file changed
# since its commit, one deleted, one new, and one that git ignores.
context="copy_working_tree"
repo=$tmp/repo
git init -q "$repo"
echo committed >"$repo/changed"
echo committed >"$repo/deleted"
echo ignored >"$repo/.gitignore"
git -C "$repo" add -A
git -C "$repo" -c user.name=test -c user.email=test@pagetop.invalid commit -q -m fixture
echo uncommitted >"$repo/changed"
rm "$repo/deleted"
echo new >"$repo/new file"
echo ignored >"$repo/ignored"
copy_working_tree "$repo" "$tmp/copy" || fail "failed"
[ "$(cat "$tmp/copy/changed")" = uncommitted ] || fail "the copy holds the committed file, not the changed one"
[ -f "$tmp/copy/new file" ] || fail "the copy lacks the new file"
[ ! -e "$tmp/copy/deleted" ] || fail "the copy holds the deleted file"
[ ! -e "$tmp/copy/ignored" ] || fail "the copy holds the ignored file"

# bench/cost.sh with a strace that fails without a word.
context="bench/cost.sh"
mkdir "$tmp/failing"
printf '#!/bin/sh\nexit 1\n' >"$tmp/failing/strace"
chmod +x "$tmp/failing/strace"
if PATH=$tmp/failing:$PATH "$source/bench/cost.sh" >"$tmp/log" 2>&1; then
    fail "went on with a strace that fails"
fi
grep -q '^FAIL: bench/cost.sh stopped at line [0-9]*: strace ' "$tmp/log" || fail "does not say that strace failed"
finish
