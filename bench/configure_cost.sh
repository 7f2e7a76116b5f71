#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# What pagetop_add_header_page costs the configure step: a project of
# FOLDERS folders with CALLS calls in all, each writing the page of a source
# file of its own, which a target of the folder builds, against the same
# project with a plain add_custom_command per file in their stead, side by
# side in one run. Each is configured and generated afresh, with Ninja, and
# the times of the whole step are compared.
#
# usage: bench/configure_cost.sh [CALLS [FOLDERS [CMAKE]]]
#   CALLS    the calls in all (default: 1000)
#   FOLDERS  the folders they are spread over (default: 100)
#   CMAKE    the cmake to configure with (default: cmake on PATH)
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
calls=${1:-1000} folders=${2:-100} cmake=${3:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# project KIND: the project for KIND, "plain" or "pagetop", in $work/KIND.
project() {
    local dir=$work/$1 folder call
    for ((folder = 0; folder < folders; folder++)); do
        mkdir -p "$dir/f$folder"
        echo "add_subdirectory(f$folder)" >>"$dir/folders.cmake"
    done
    for ((call = 0; call < calls; call++)); do
        folder=$((call % folders))
        printf 'x' >"$dir/f$folder/in$call.bin"
        if [ "$1" = plain ]; then
            echo "add_custom_command(OUTPUT h$call.txt COMMAND cmake -E echo DEPENDS \${CMAKE_CURRENT_SOURCE_DIR}/in$call.bin VERBATIM)"
        else
            echo "pagetop_add_header_page(OUTPUT h$call.txt MERGED \${CMAKE_CURRENT_SOURCE_DIR}/in$call.bin)"
        fi >>"$dir/f$folder/CMakeLists.txt"
        echo "list(APPEND pages h$call.txt)" >>"$dir/f$folder/CMakeLists.txt"
    done
    for ((folder = 0; folder < folders; folder++)); do
        echo "add_custom_target(pages$folder ALL DEPENDS \${pages})" >>"$dir/f$folder/CMakeLists.txt"
    done
    {
        echo "cmake_minimum_required(VERSION 3.18)"
        echo "project(cost LANGUAGES NONE)"
        # What find_package(pagetop) gives, with a tool that never runs.
        echo "add_executable(pagetop::pagetop-file IMPORTED GLOBAL)"
        echo "set_target_properties(pagetop::pagetop-file PROPERTIES IMPORTED_LOCATION /bin/true)"
        echo "include(\"$source/cmake/pagetop_add_header_page.cmake\")"
        echo "include(folders.cmake)"
    } >"$dir/CMakeLists.txt"
}

# seconds KIND: the wall time of KIND's configure step, in seconds.
seconds() {
    local start end
    start=$(date +%s%N)
    "$cmake" -S "$work/$1" -B "$work/$1-build" -G Ninja >/dev/null
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000))"
}

project plain
project pagetop
plain=$(seconds plain)
pagetop=$(seconds pagetop)
echo "configure, $calls calls in $folders folders, $("$cmake" --version | head -n 1):"
echo "  add_custom_command         $plain ms"
echo "  pagetop_add_header_page    $pagetop ms ($(awk -v a="$pagetop" -v b="$plain" 'BEGIN { printf "%.1f", a / b }') times)"
