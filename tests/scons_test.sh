#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# The README's SCons examples, as written, with pagetop installed under a
# prefix on PATH. The SConstruct, beside the merged file it names, writes
# the right page, is up to date on a second run, writes the page again when
# the merged file or pagetop-file changes, and stops, saying why, where
# pagetop-file is not on PATH. The PlatformIO extra script does the same in
# an environment with PlatformIO's BUILD_DIR and PROGNAME: PlatformIO itself
# is not run.
#
# usage: scons_test.sh CMAKE BUILD_DIR CONFIG BINDIR SOURCE
#   BUILD_DIR, CONFIG  a build of pagetop, and its configuration
#   BINDIR             the install's folder of programs, under its prefix
#   SOURCE             pagetop's source, whose README is read
#
# Exits 77, skipped, where the machine lacks scons.
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
cmake=$1 build=$2 config=$3 bindir=$4 source=$5
command -v scons >/dev/null || skip "needs scons"
"$cmake" --install "$build" --config "$config" --prefix "$tmp/prefix" >"$tmp/log" 2>&1 || stop "the install failed"
# The prefix is on PATH, where SCons's own PATH for commands never looks.
bin=$tmp/prefix/$bindir
export PATH="$bin:$PATH"

# scons_in DIR: runs scons in DIR, its output in $tmp/log.
scons_in() {
    (cd "$1" && scons) >"$tmp/log" 2>&1
}

# check_page_rule DIR INPUT PAGE: SCons in DIR writes into PAGE the page of
# the merged file made of INPUT, and follows INPUT and pagetop-file.
check_page_rule() {
    local dir=$1 input=$2 page=$3
    head -c 1234 /dev/zero >"$input"
    scons_in "$dir" || stop "scons failed"
    is_page "$page" 1234 || stop "the page does not name the merged file's 1234 bytes"
    mark_time
    scons_in "$dir" || fail "the second run failed"
    grep -q 'is up to date' "$tmp/log" || fail "the second run did not say that the page is up to date"
    # SCons's record of signatures, .sconsign.dblite, may be written again.
    ! written_since "$dir" | grep -v '/\.sconsign' || fail "the second run wrote the files above"
    wait_past "$page"
    head -c 5000 /dev/zero >"$input"
    scons_in "$dir" || fail "scons failed on a new merged file"
    is_page "$page" 5000 || fail "the page does not follow the merged file"
    # A new pagetop-file, which notes that it ran.
    mv "$bin/pagetop-file" "$bin/real-pagetop-file"
    printf '#!/bin/sh\ntouch "%s"\nexec "%s" "$@"\n' "$tmp/new-ran" "$bin/real-pagetop-file" >"$bin/pagetop-file"
    chmod +x "$bin/pagetop-file"
    scons_in "$dir" || fail "scons failed with a new pagetop-file"
    [ -e "$tmp/new-ran" ] || fail "a new pagetop-file did not write the page again"
    is_page "$page" 5000 || fail "the new pagetop-file's page is not the merged file's"
    rm -f "$tmp/new-ran"
    mv "$bin/real-pagetop-file" "$bin/pagetop-file"
    # Without pagetop-file on PATH, the build stops and says why.
    if (cd "$dir" && PATH=${PATH#"$bin:"} scons) >"$tmp/log" 2>&1; then
        fail "scons went on without pagetop-file on PATH"
    fi
    grep -qF 'scons: *** pagetop-file is not on PATH' "$tmp/log" || fail "scons does not say that pagetop-file is not on PATH"
}

context=SConstruct
mkdir "$tmp/project"
readme_block "$source/README.md" python 1 >"$tmp/project/SConstruct"
grep -q '^env = Environment()' "$tmp/project/SConstruct" || stop "the README's first python block is not an SConstruct"
check_page_rule "$tmp/project" "$tmp/project/merged.bin" "$tmp/project/header.txt"

# The extra script, where the README's platformio.ini names it, run as
# PlatformIO runs it after its own: in the build's environment, exported as
# env, where the build makes the image and has made it the default target.
context="PlatformIO's extra script"
script=$(readme_block "$source/README.md" ini 3 | sed -n 's/^extra_scripts = post://p')
[ -n "$script" ] || stop "the README's platformio.ini names no post: extra script"
mkdir "$tmp/pio"
readme_block "$source/README.md" python 2 >"$tmp/pio/$script"
cat >"$tmp/pio/SConstruct" <<EOF
env = Environment(BUILD_DIR="$tmp/pio/.pio/build/board", PROGNAME="firmware")
image = env.Command("\$BUILD_DIR/\${PROGNAME}.bin", "firmware.elf", Copy("\$TARGET", "\$SOURCE"))
Default(image)
SConscript("$script", exports="env")
EOF
check_page_rule "$tmp/pio" "$tmp/pio/firmware.elf" "$tmp/pio/.pio/build/board/firmware.header.txt"
finish
