#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# A Meson firmware build for a Cortex-M0 (tests/meson/) takes pagetop one way
# and writes its image's header page with one custom_target. The rule must
# run a pagetop-file of this machine, write the page of the real image,
# follow the image as it changes, and do nothing on a build with nothing new.
# The subproject and wrap ways build the README's Meson lines and wrap file
# as written. And pagetop as Meson installs it is pagetop as CMake does.
#
# usage: meson_test.sh WAY SOURCE
#   WAY     subproject (a copy of SOURCE in the firmware's subprojects/,
#           taken by subproject()), wrap (the README's wrap file, at a git
#           repository of SOURCE), installed (SOURCE installed by Meson,
#           named by the README's native file, and not on PATH; the
#           README's wrap beside it unused) or
#           install-compare (SOURCE installed by CMake and by Meson: the
#           same files, manual pages and output)
#   SOURCE  pagetop's source
#
# Exits 77, skipped, where the machine lacks Meson 1.0, ninja, the ARM
# compiler, CMake for install-compare, or git and a git checkout of pagetop
# for the ways that copy it.
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
way=$1 source=$2
context=$way
{ command -v meson && command -v ninja; } >/dev/null || skip "needs meson and ninja"
meson_version=$(meson --version)
[ "$(printf '%s\n' 1.0 "$meson_version" | sort -V | head -n 1)" = 1.0 ] ||
    skip "needs Meson 1.0, this is $meson_version"
case $way in
install-compare) command -v cmake >/dev/null || skip "needs cmake" ;;
*) command -v arm-none-eabi-gcc >/dev/null || skip "needs arm-none-eabi-gcc (gcc-arm-none-eabi)" ;;
esac
case $way in
subproject | wrap | install-compare)
    { command -v git >/dev/null && git -C "$source" rev-parse --verify -q HEAD >/dev/null; } ||
        skip "needs git and a git checkout of pagetop"
    ;;
esac
consumer=$tmp/firmware build=$tmp/firmware/build
version=$(cat "$source/VERSION")
setup_args=()

# meson_install PREFIX: builds pagetop with Meson, as released, and installs
# it into PREFIX.
meson_install() {
    { meson setup "$tmp/meson-build" "$source" --buildtype=release --prefix "$1" &&
        meson install -C "$tmp/meson-build"; } >"$tmp/log" 2>&1 || stop "Meson could not install pagetop"
}

# readme_wrap URL REVISION: the README's wrap file, at URL and REVISION, into
# the firmware's subprojects/.
readme_wrap() {
    mkdir -p "$consumer/subprojects"
    readme_block "$source/README.md" ini 2 | sed "s|^url = .*|url = $1|; s|^revision = .*|revision = $2|" \
        >"$consumer/subprojects/pagetop.wrap"
}

# build: builds the firmware, and checks its header page against the
# image's real size.
build() {
    ninja -C "$build" >"$tmp/log" 2>&1 || stop "the build failed"
    local size
    size=$(wc -c <"$build/fw.bin") || stop "no image"
    is_page "$build/header.txt" "$size" ||
        stop "the page does not name the image's $size bytes: $(head -n 1 "$build/header.txt")"
}

# build_nothing_new: a build with nothing new runs nothing, and writes nothing.
build_nothing_new() {
    mark_time
    build
    grep -qx 'ninja: no work to do.' "$tmp/log" || fail "a build with nothing new ran: $(cat "$tmp/log")"
    local changed
    changed=$(written_since "$build")
    [ -z "$changed" ] || fail "a build with nothing new wrote: $changed"
}

# check_firmware PAGETOP_FILE: configures the firmware, with $setup_args,
# and builds it; its page rule must run PAGETOP_FILE. Then the image's size
# changes.
check_firmware() {
    (cd "$consumer" && meson setup --cross-file arm-none-eabi.ini "${setup_args[@]}" build) >"$tmp/log" 2>&1 ||
        stop "configure failed"
    build
    # The page rule's program, as Ninja runs it: its last command.
    local tool
    tool=$(ninja -C "$build" -t commands header.txt | tail -n 1 | xargs -n 1 | sed -n 1p)
    [ "$tool" -ef "$1" ] || stop "the page rule runs $tool, not $1"
    { "$tool" "$build/fw.bin" "$tmp/page" && cmp -s "$tmp/page" "$build/header.txt"; } ||
        stop "the page rule runs $tool, which does not run here"
    build_nothing_new
    meson configure "$build" -Dpadding=5000 >"$tmp/log" 2>&1 || stop "reconfigure failed"
    build
    build_nothing_new
}

# check_subproject: pagetop, taken as a subproject, gives the firmware's
# build no tests and no install.
check_subproject() {
    [ "$(meson introspect "$build" --tests)" = "[]" ] || fail "pagetop added tests: $(meson introspect "$build" --tests)"
    [ "$(meson introspect "$build" --installed)" = "{}" ] ||
        fail "pagetop installs into the firmware's install: $(meson introspect "$build" --installed)"
}

case $way in
subproject | wrap | installed)
    cp -RL "$source/tests/meson" "$consumer" || stop "could not copy the firmware"
    ;;
esac
case $way in
subproject | wrap)
    # The README's lines in place of the firmware's own page rule.
    sed -i '/^# The header page/,$d' "$consumer/meson.build"
    if [ "$way" = subproject ]; then
        copy_working_tree "$source" "$consumer/subprojects/pagetop" || stop "could not copy pagetop's working tree"
        readme_block "$source/README.md" meson 2 >>"$consumer/meson.build"
    else
        readme_block "$source/README.md" ini 2 | grep -qx "revision = v$version" || fail "the README's wrap does not name v$version"
        commit=$(working_tree_repo "$source" "$tmp/pagetop.git") || stop "could not copy pagetop's working tree"
        readme_wrap "$tmp/pagetop.git" "$commit"
        # A pagetop-file installed here would come first (the installed way
        # checks that).
        ! command -v pagetop-file >/dev/null || setup_args=(--wrap-mode=forcefallback)
    fi
    readme_block "$source/README.md" meson 1 >>"$consumer/meson.build"
    pagetop_file=$build/subprojects/pagetop/pagetop-file
    check_firmware "$pagetop_file"
    check_subproject
    # A rebuilt pagetop-file runs the page rule again.
    wait_past "$pagetop_file"
    touch "$consumer/subprojects/pagetop/sw/tools/conv/pagetop-file.cpp"
    build
    grep -q 'Generating header' "$tmp/log" || fail "a rebuilt pagetop-file did not run the page rule"
    build_nothing_new
    ;;
installed)
    meson_install "$tmp/install"
    # The README's native file names the installed pagetop-file, which comes
    # first: the wrap, which names no repository, is not fetched.
    readme_wrap "$tmp/nothing" v0
    readme_block "$source/README.md" ini 1 | sed "s|^pagetop-file = .*|pagetop-file = '$tmp/install/bin/pagetop-file'|" >"$consumer/pagetop.ini"
    grep -qF "$tmp/install" "$consumer/pagetop.ini" || stop "the README's first ini block names no pagetop-file"
    setup_args=(--native-file pagetop.ini)
    # No pagetop-file on PATH, as in a shell that does not have the install's
    # folder on it: neither at the setup nor when Meson sets the build up
    # again by itself.
    IFS=: read -ra folders <<<"$PATH"
    search=
    for folder in "${folders[@]}"; do
        [ -x "$folder/pagetop-file" ] || search=$search${search:+:}$folder
    done
    PATH=$search
    { command -v meson && command -v ninja && command -v arm-none-eabi-gcc; } >/dev/null ||
        skip "needs meson, ninja and arm-none-eabi-gcc in a folder of PATH without a pagetop-file"
    check_firmware "$tmp/install/bin/pagetop-file"
    # A change to the project's meson.build: the next build sets it up again,
    # and the page rule still runs the pagetop-file the native file names.
    wait_past "$build/build.ninja"
    echo "# changed" >>"$consumer/meson.build"
    build
    grep -q 'Regenerating build files' "$tmp/log" || fail "a changed meson.build did not set the build up again"
    tool=$(ninja -C "$build" -t commands header.txt | tail -n 1 | xargs -n 1 | sed -n 1p)
    [ "$tool" -ef "$tmp/install/bin/pagetop-file" ] || fail "after the new setup, the page rule runs $tool"
    ;;
install-compare)
    {
        cmake -S "$source" -B "$tmp/cmake-build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
            cmake --build "$tmp/cmake-build" && cmake --install "$tmp/cmake-build" --prefix "$tmp/cmake"
    } >"$tmp/log" 2>&1 || stop "CMake could not install pagetop"
    meson_install "$tmp/meson"
    # The same files, but for CMake's package, byte for byte but for the
    # programs, which print the same bytes and need the same libraries.
    for prefix in cmake meson; do
        (cd "$tmp/$prefix" && find . ! -type d ! -path './share/cmake/pagetop/*' -printf '%m %p\n' | sort) >"$tmp/$prefix.files"
    done
    diff "$tmp/cmake.files" "$tmp/meson.files" >"$tmp/diff" ||
        fail "CMake's install holds (<) or lacks (>): $(cat "$tmp/diff")"
    for page in "$tmp"/cmake/share/man/man1/*; do
        cmp -s "$page" "$tmp/meson/${page#"$tmp/cmake/"}" || fail "the manual page ${page##*/} differs"
    done
    while read -r program args; do
        for prefix in cmake meson; do
            # shellcheck disable=SC2086 # the arguments, one word each
            "$tmp/$prefix/bin/$program" $args >"$tmp/$prefix.out" 2>&1
            echo "exit status $?" >>"$tmp/$prefix.out"
            readelf -d "$tmp/$prefix/bin/$program" | grep NEEDED >>"$tmp/$prefix.out"
        done
        cmp -s "$tmp/cmake.out" "$tmp/meson.out" || fail "'$program${args:+ $args}' differs: $(diff "$tmp/cmake.out" "$tmp/meson.out")"
    done <<'EOF'
pagetop 1234
pagetop
pagetop-file --version
pagetop-file --help
EOF
    # Without the version's entry in CHANGELOG.md, which dates the manual
    # pages, both configure steps stop, and say so in the same words.
    copy_working_tree "$source" "$tmp/no-entry" || stop "could not copy pagetop's working tree"
    sed -i "/^## \[$version\] - /d" "$tmp/no-entry/CHANGELOG.md"
    said="CHANGELOG.md has no entry '## [$version] - YYYY-MM-DD' for VERSION"
    # expect_no_entry COMMAND...: the configure step COMMAND stops, and says so.
    expect_no_entry() {
        if "$@" >"$tmp/log" 2>&1; then
            fail "$1 went on without the version's CHANGELOG entry"
        fi
        tr -s ' \n' '  ' <"$tmp/log" | grep -qF "$said" || fail "$1 does not say: $said"
    }
    expect_no_entry cmake -S "$tmp/no-entry" -B "$tmp/no-entry/build-cmake"
    expect_no_entry meson setup "$tmp/no-entry/build-meson" "$tmp/no-entry"
    ;;
*)
    echo "unknown way: $way"
    exit 2
    ;;
esac
finish
