# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# What the scripts that test, check and release pagetop know alike of its
# files: which files a working tree of it holds, the bytes of a header page,
# and the files of its installed CMake package. Sourced by tests/common.sh,
# .ci/debian11 and packaging/check_release.sh; it defines functions, and
# runs nothing.

# copy_working_tree SOURCE DEST: copies pagetop's files into DEST as they are
# in SOURCE's working tree, uncommitted changes and new files included, so
# that a test of a copy tests the change at hand, not the last commit.
copy_working_tree() {
    local file
    mkdir -p "$2" || return
    git -C "$1" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            # A file deleted in the working tree stays out.
            [ ! -e "$1/$file" ] || printf '%s\0' "$file"
        done | tar -C "$1" --null -T - -cf - | tar -x -C "$2"
}

# is_page FILE SIZE: whether FILE is, byte for byte, the header page for a
# merged file of SIZE bytes.
is_page() {
    local word
    {
        printf '0x%08x\n' "$2"
        for ((word = 1; word < 512; word++)); do
            echo 0x00000000
        done
    } | cmp -s -- "$1" -
}

# package_files CONFIG: the files of pagetop's CMake package, as an install
# of a build of configuration CONFIG lays them out in the package's folder.
package_files() {
    local config
    config=$(tr '[:upper:]' '[:lower:]' <<<"${1:-noconfig}")
    printf '%s\n' pagetopConfig.cmake pagetopConfigVersion.cmake pagetopTargets.cmake \
        "pagetopTargets-$config.cmake" pagetop_add_header_page.cmake
}
