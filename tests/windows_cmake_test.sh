#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# A build on a Windows build machine: Windows CMake and Ninja, run by wine,
# find an installed Windows pagetop and write header pages with it. The pages
# are exact, LF only, for names with spaces too, and for a merged file on
# another drive; a merged file too large for the page stops the build and
# leaves no page; a second build does nothing. And a build that takes
# pagetop's source, naming a Windows pagetop-file.exe to run, takes the
# pagetop.exe beside it.
#
# usage: windows_cmake_test.sh CMAKE_EXE NINJA_EXE PREFIX...
#   PREFIX  an unpacked Windows release zip, or a Windows install of pagetop
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
cmake_exe=$1 ninja_exe=$2
shift 2
source=$(cd "$(dirname "$0")/.." && pwd)
wine=$(command -v /usr/lib/wine/wine64 wine64 | head -n 1)
[ -n "$wine" ] || skip "needs wine64"
# wine-run leaves wine's server up for a minute; stop it with the test.
trap 'WINEPREFIX="$tmp/wine" "$(dirname "$wine")/wineserver" -k; rm -rf "$tmp"' EXIT

# cmake ARG...: Windows CMake, its output in $tmp/log.
cmake() {
    "$source/toolchains/wine-run" "$tmp/wine" "$wine" "$cmake_exe" "$@" >"$tmp/log" 2>&1
}

# expect_page FILE SIZE: FILE is the header page for SIZE bytes, to the byte.
expect_page() {
    is_page "$1" "$2" || fail "$1 is not the page for $2 bytes: $(head -n 1 "$1" | od -c | head -n 1)"
}

# Drive D: of the wine prefix, apart from the build's, made before the build.
mkdir -p "$tmp/d-drive"
cmake --version || stop "Windows CMake does not run: $(cat "$tmp/log")"
ln -sfn "$tmp/d-drive" "$tmp/wine/dosdevices/d:"
head -c 777 /dev/zero >"$tmp/d-drive/merged.bin"

for prefix in "$@"; do
    context=$prefix
    build=$tmp/build
    rm -rf "$build"
    head -c 1234 /dev/zero >"$tmp/parts"
    truncate -s 4294967295 "$tmp/big"
    cmake -S "$source/tests/windows" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja_exe" \
        -DCMAKE_PREFIX_PATH="$prefix" -DPARTS="$tmp/parts" -DBIG="$tmp/big" -DOTHER_DRIVE=D:/merged.bin || {
        fail "configure failed"
        continue
    }
    cmake --build "$build" || fail "the build failed"
    expect_page "$build/pages/header page.txt" 1234
    expect_page "$build/other-drive.txt" 777
    cmake --build "$build" || fail "the second build failed"
    grep -q '^ninja: no work to do' "$tmp/log" || fail "the second build did work"

    head -c 70000 /dev/zero >"$tmp/parts"
    cmake --build "$build" || fail "the build failed"
    expect_page "$build/pages/header page.txt" 70000

    cmake --build "$build" --target big || fail "the build for 4294967295 bytes failed"
    expect_page "$build/big.txt" 4294967295
    wait_past "$build/big.txt"
    # One byte past 32 bits, which a 32-bit size would read as 0.
    truncate -s 4294967296 "$tmp/big"
    if cmake --build "$build" --target big; then
        fail "the build for 4294967296 bytes went on"
    fi
    tr -s ' \r\n' '   ' <"$tmp/log" |
        grep -qF "its size, 4294967296 bytes, does not fit in the page's 32-bit size word" ||
        fail "the build for 4294967296 bytes does not say why it stopped"
    [ ! -e "$build/big.txt" ] || fail "the build for 4294967296 bytes left a page"

    # A build that takes pagetop's source and names the pagetop-file to run,
    # as a cross build does: pagetop.exe is taken from beside it, and no
    # pagetop is built.
    named=$tmp/named
    rm -rf "$named"
    mkdir -p "$named/src"
    head -c 4321 /dev/zero >"$named/merged.bin"
    {
        echo 'cmake_minimum_required(VERSION 3.18)'
        echo 'project(named LANGUAGES NONE)'
        echo "add_subdirectory(\"$source\" pagetop)"
        echo "pagetop_add_header_page(OUTPUT header.txt MERGED \"$named/merged.bin\")"
        echo 'add_custom_target(page ALL DEPENDS header.txt)'
    } >"$named/src/CMakeLists.txt"
    cmake -S "$named/src" -B "$named/build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja_exe" \
        -DPAGETOP_FILE_HOST_EXECUTABLE="$prefix/bin/pagetop-file.exe" || {
        fail "configure with a named pagetop-file.exe failed"
        continue
    }
    grep -q '^-- pagetop: using .*/bin/pagetop\.exe$' "$tmp/log" || fail "the pagetop.exe beside pagetop-file.exe is not taken"
    cmake --build "$named/build" || fail "the build with a named pagetop-file.exe failed"
    expect_page "$named/build/header.txt" 4321
done
finish
