#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# A preset's build is what the preset says it is: the executable's machine
# (this one's, as the shell's, for a preset that does not cross-compile),
# its compiler, debug info or none, the sanitizers, every warning an error,
# the generator and the install folders. Run after the preset's workflow.
# And HACKING.md's table of presets names those of CMakePresets.json.
#
# usage: tests/preset_test.sh PRESET...
# shellcheck disable=SC2317 # the checks below run through expect
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/.." || exit

# expect PRESET WHAT COMMAND...: COMMAND succeeds on build/PRESET.
expect() {
    local preset=$1 what=$2
    shift 2
    "$@" >/dev/null 2>&1 || fail "preset $preset: $what"
}

# has FILE TEXT: FILE's `file` description holds TEXT.
has() { file -b "$1" | grep -qF -- "$2"; }
lacks() { ! has "$@"; }
# comment FILE TEXT: the compilers named in FILE's .comment section hold TEXT.
comment() { readelf -p .comment "$1" | grep -qF -- "$2"; }
# flags PRESET FLAG: the preset's C++ flags hold FLAG.
flags() { grep -q -- "^CMAKE_CXX_FLAGS:STRING=.*$2" "build/$1/CMakeCache.txt"; }
# cached PRESET LINE: the preset's CMakeCache.txt holds the line LINE.
cached() { grep -qxF -- "$2" "build/$1/CMakeCache.txt"; }
# machine FILE: the machine an ELF executable is for, as its header says.
machine() { readelf -h "$1" | sed -n 's/^ *Machine: *//p'; }
# native FILE: FILE is for this machine, as the shell that runs this is.
native() { [ "$(machine "$1")" = "$(machine "$BASH")" ]; }

# shellcheck disable=SC2016 # Markdown's backticks, not the shell's
table=$(awk '/^\| preset / { inside = 1; next } !/^\|/ { inside = 0 }
    inside && match($0, /^\| `[^`]*`/) { print substr($0, 4, RLENGTH - 4) }' HACKING.md | sort)
presets=$(cmake --workflow --list-presets | sed -n 's/^  "\(.*\)"$/\1/p' | sort)
[ "$table" = "$presets" ] ||
    fail "HACKING.md's table of presets is not CMakePresets.json's: $(diff <(echo "$table") <(echo "$presets"))"

for preset in "$@"; do
    case $preset in
    release | dev | dev-clang | sanitize | multi-config | mingw64 | mingw32 | linux-arm64) ;;
    *)
        echo "unknown preset: $preset"
        exit 2
        ;;
    esac
    tool=build/$preset/pagetop
    [ "$preset" != multi-config ] || tool=build/$preset/Debug/pagetop
    case $preset in
    release)
        expect "$preset" "an executable for this machine, $(machine "$BASH")" native "$tool"
        expect "$preset" "no debug info" lacks "$tool" debug_info
        ;;
    dev | dev-clang | sanitize | multi-config)
        expect "$preset" "an executable for this machine, $(machine "$BASH")" native "$tool"
        expect "$preset" "debug info" has "$tool" debug_info
        expect "$preset" "every warning an error" flags "$preset" -Werror
        ;;&
    dev-clang) expect "$preset" "built with clang++" comment "$tool" "clang version" ;;
    sanitize)
        expect "$preset" "AddressSanitizer" sh -c "ldd $tool | grep -q libasan"
        expect "$preset" "UndefinedBehaviorSanitizer" sh -c "ldd $tool | grep -q libubsan"
        ;;
    multi-config)
        expect "$preset" "Ninja Multi-Config" cached "$preset" "CMAKE_GENERATOR:INTERNAL=Ninja Multi-Config"
        expect "$preset" "CMake's warnings about the build files are errors" \
            cached "$preset" CMAKE_SUPPRESS_DEVELOPER_ERRORS:INTERNAL=FALSE
        expect "$preset" "the tool installed into tools/" cached "$preset" CMAKE_INSTALL_BINDIR:PATH=tools
        expect "$preset" "the manual page installed into man/" cached "$preset" CMAKE_INSTALL_MANDIR:PATH=man
        ;;
    mingw64 | mingw32)
        tool=$tool.exe
        expect "$preset" "every warning an error" flags "$preset" -Werror
        ;;&
    mingw64) expect "$preset" "a 64-bit Windows executable" has "$tool" "PE32+ executable (console) x86-64" ;;
    mingw32) expect "$preset" "a 32-bit Windows executable" has "$tool" "PE32 executable (console) Intel 80386" ;;
    linux-arm64)
        expect "$preset" "an arm64 executable" has "$tool" "ARM aarch64"
        expect "$preset" "no debug info" lacks "$tool" debug_info
        expect "$preset" "every warning an error" flags "$preset" -Werror
        ;;
    esac
done
finish
