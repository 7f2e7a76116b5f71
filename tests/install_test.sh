#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# cmake --install lays out the tool, its manual page and its CMake package
# where GNUInstallDirs says, for the configuration under test, and nothing
# else. Given the README, the install is also the one it describes: each
# path it names is there, and every file is one of them or in a folder it
# names.
#
# usage: install_test.sh CMAKE BUILD_DIR CONFIG PACKAGE_DIR README FILE...
#   PACKAGE_DIR, FILE  where the CMake package and the other files go,
#                      relative to the prefix
#   README             the README, or '' where the install is not the one
#                      it describes
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
cmake=$1 build=$2 config=$3 package_dir=$4 readme=$5
shift 5
"$cmake" --install "$build" --config "$config" --prefix "$tmp/install" >"$tmp/log" || stop "the install failed"
rm "$tmp/log"
(cd "$tmp/install" && find . -type f | sed 's,^\./,,' | sort) >"$tmp/installed"
{
    printf '%s\n' "$@"
    package_files "$config" | sed "s,^,$package_dir/,"
} | sort >"$tmp/expected"
diff "$tmp/installed" "$tmp/expected" >"$tmp/diff" || fail "the install holds (<) or lacks (>): $(cat "$tmp/diff")"

# A consumer's configure step names the programs it found, but under QUIET.
for quiet in "" QUIET; do
    context="find_package${quiet:+ with $quiet}"
    mkdir -p "$tmp/consumer-$quiet"
    printf 'cmake_minimum_required(VERSION 3.18)\nproject(consumer LANGUAGES NONE)\nfind_package(pagetop CONFIG REQUIRED %s)\n' \
        "$quiet" >"$tmp/consumer-$quiet/CMakeLists.txt"
    "$cmake" -S "$tmp/consumer-$quiet" -B "$tmp/consumer-$quiet/build" -DCMAKE_PREFIX_PATH="$tmp/install" >"$tmp/log" 2>&1 ||
        fail "configure failed"
    case $quiet in
    QUIET) ! grep -q 'pagetop:' "$tmp/log" || fail "it says: $(grep 'pagetop:' "$tmp/log")" ;;
    *)
        [ "$(grep -c '^-- pagetop: using ' "$tmp/log")" = 2 ] ||
            fail "it does not name both programs: $(grep 'pagetop:' "$tmp/log")"
        ;;
    esac
done
context=
rm "$tmp/log"
[ -n "$readme" ] || finish

# The paths in the README's section on building from the source.
# shellcheck disable=SC2016 # Markdown's backticks, not the shell's
awk '/^#/ { section = ($0 == "### From the source") } section' "$readme" |
    grep -o '`\(bin\|share\)/[^`]*`' | tr -d '`' >"$tmp/named"
[ -s "$tmp/named" ] || fail "the README names no installed path"
while read -r path; do
    [ -e "$tmp/install/$path" ] || fail "the README names $path, which the install lacks"
done <"$tmp/named"
while read -r file; do
    while read -r path; do
        case $file in "$path" | "${path%/}"/*) continue 2 ;; esac
    done <"$tmp/named"
    fail "the README does not name $file or its folder"
done <"$tmp/installed"
finish
