#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
#
# Checks the release files in OUT as their users meet them: the checksums,
# lintian on the packages, the amd64 package installed, used and removed
# again, each tarball unpacked and run and used by a CMake build, each zip
# run under wine, and the source tarball built and tested without git. And
# what the README says of them: the C library the packages need, and the
# tag its FetchContent example names.
# Needs the commands of release_check_tools in .ci/tools.sh. Installing the
# package puts it into /usr for a moment: only CI does that, under CI=true,
# as root, on a machine of its own; elsewhere that check is skipped, and
# says so.
#
# usage: packaging/check_release.sh OUT
set -euo pipefail
out=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
version=$(cat "$source/VERSION")
# shellcheck source=packaging/files.sh
. "$source/packaging/files.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# expect_page [RUNNER...] PAGETOP: PAGETOP 1234 writes the page for 1234,
# and the pagetop-file beside it (its name with pagetop-file for pagetop)
# writes that page into a file, for a file of 1234 bytes.
expect_page() {
    local run=("${@:1:$#-1}") pagetop=${*: -1}
    "${run[@]}" "$pagetop" 1234 >"$tmp/page"
    head -c 1234 /dev/zero >"$tmp/merged.bin"
    rm -f "$tmp/file-page"
    "${run[@]}" "${pagetop%pagetop*}pagetop-file${pagetop##*pagetop}" "$tmp/merged.bin" "$tmp/file-page"
    { is_page "$tmp/page" 1234 && is_page "$tmp/file-page" 1234; } || {
        echo "FAIL: $pagetop 1234, or its pagetop-file, does not write the page for 1234"
        exit 1
    }
}

# consumer PREFIX: a CMake build finds pagetop under PREFIX and writes a page.
consumer() {
    rm -rf "$tmp/consumer"
    head -c 1234 /dev/zero >"$tmp/merged.input"
    cmake -S "$source/tests/downstream" -B "$tmp/consumer" -DCMAKE_PREFIX_PATH="$1" \
        -DMERGED_INPUT="$tmp/merged.input" >/dev/null
    cmake --build "$tmp/consumer" >/dev/null
    is_page "$tmp/consumer/pages/header.txt" 1234 || {
        echo "FAIL: the build against $1 wrote no page for 1234"
        exit 1
    }
}

# expect_files ARCHIVE FILE...: ARCHIVE holds these files, under its one
# top folder for a tarball or zip, and no others.
expect_files() {
    local archive=$1 listed
    shift
    case $archive in
    *.deb) listed=$(dpkg-deb -c "$archive" | awk '{ print $6 }' | sed 's,^\./,,') ;;
    *.tar.gz) listed=$(tar -tzf "$archive" | sed 's,^[^/]*/,,') ;;
    *.zip) listed=$(unzip -Z1 "$archive" | sed 's,^[^/]*/,,') ;;
    esac
    diff <(grep -v '/$' <<<"$listed" | grep . | sort) <(printf '%s\n' "$@" | sort) >"$tmp/diff" || {
        echo "FAIL: $(basename "$archive") does not hold what the README says (< holds, > should):"
        cat "$tmp/diff"
        exit 1
    }
}

(cd "$out" && sha256sum -c --strict SHA256SUMS)
mapfile -t package < <(package_files Release | sed 's,^,share/cmake/pagetop/,')
for deb in "$out"/*.deb; do
    lintian --fail-on error,warning "$deb"
    expect_files "$deb" usr/bin/pagetop usr/bin/pagetop-file usr/share/man/man1/pagetop.1.gz \
        usr/share/man/man1/pagetop-file.1.gz "${package[@]/#/usr/}" \
        usr/share/doc/pagetop/copyright usr/share/doc/pagetop/changelog.gz
    rm -rf "$tmp/deb"
    dpkg-deb -x "$deb" "$tmp/deb"
    # lintian only notes a missing hardening flag. pagetop has no array on
    # its stack for a stack protector to guard, and both are built without
    # control flow protection: the rest must hold.
    hardening-check --nostackprotector --nocfprotection "$tmp/deb/usr/bin/pagetop"
    hardening-check --nocfprotection "$tmp/deb/usr/bin/pagetop-file"
    # apt must not install the package where the C library is too old to run it.
    glibc=$(readelf --version-info "$tmp/deb/usr/bin/pagetop" "$tmp/deb/usr/bin/pagetop-file" |
        grep -o 'GLIBC_[0-9.]*' | sort -V | tail -n 1)
    [ "$(dpkg-deb -f "$deb" Depends)" = "libc6 (>= ${glibc#GLIBC_})" ] || {
        echo "FAIL: $(basename "$deb") depends on '$(dpkg-deb -f "$deb" Depends)', its executable needs $glibc"
        exit 1
    }
    # The README names that version, for those who have an older one.
    tr -s ' \n' '  ' <"$source/README.md" | grep -qF "needs the C library ${glibc#GLIBC_} or later" || {
        echo "FAIL: the README does not say that the package needs the C library ${glibc#GLIBC_} or later"
        exit 1
    }
done
# The README's FetchContent example names this release's tag.
tags=$(grep -o 'GIT_TAG v[0-9][0-9.]*' "$source/README.md" | sort -u)
[ "$tags" = "GIT_TAG v$version" ] || {
    echo "FAIL: the README's FetchContent example names '$tags', not the tag of VERSION, v$version"
    exit 1
}
for arch in x86_64 aarch64; do
    expect_files "$out/pagetop-$version-linux-$arch.tar.gz" bin/pagetop bin/pagetop-file \
        share/man/man1/pagetop.1 share/man/man1/pagetop-file.1 "${package[@]}" LICENSE
done
for arch in x86_64 i686; do
    expect_files "$out/pagetop-$version-windows-$arch.zip" bin/pagetop.exe bin/pagetop-file.exe \
        "${package[@]}" LICENSE README.md
done

# The amd64 package: installed, used, and removed without a trace.
if [ "${CI:-}" != true ]; then
    echo "skipped: installing the amd64 package into /usr, which only CI does (CI=true, as root)"
elif [ "$(id -u)" != 0 ]; then
    echo "FAIL: installing the amd64 package needs root"
    exit 1
else
    trap 'dpkg -r pagetop >/dev/null 2>&1; rm -rf "$tmp"' EXIT
    dpkg -i "$out/pagetop_${version}_amd64.deb"
    expect_page pagetop
    man -w pagetop
    consumer /usr
    files=$(dpkg -L pagetop | while read -r path; do [ -d "$path" ] || echo "$path"; done)
    dpkg -r pagetop
    trap 'rm -rf "$tmp"' EXIT
    for path in $files; do
        [ ! -e "$path" ] || {
            echo "FAIL: dpkg -r left $path"
            exit 1
        }
    done
fi

for arch in x86_64 aarch64; do
    mkdir "$tmp/$arch"
    tar -xzf "$out/pagetop-$version-linux-$arch.tar.gz" -C "$tmp/$arch"
    folder=$tmp/$arch/pagetop-$version-linux-$arch
    run=()
    [ $arch = x86_64 ] || run=(qemu-aarch64-static)
    expect_page "${run[@]}" "$folder/bin/pagetop"
    # It runs whatever the C library, as the README says.
    for program in pagetop pagetop-file; do
        file -b "$folder/bin/$program" | grep -q 'static-pie linked' || {
            echo "FAIL: the $arch tarball's $program is not statically linked"
            exit 1
        }
    done
    # The aarch64 tool cannot run in a build on this machine: its package is
    # found and accepted, and that is all.
    if [ $arch = x86_64 ]; then
        consumer "$folder"
    else
        cmake -S "$source/tests/downstream" -B "$tmp/consumer-$arch" -DCMAKE_PREFIX_PATH="$folder" \
            -DMERGED_INPUT="$tmp/merged.input" >/dev/null
    fi
done

for arch in x86_64 i686; do
    unzip -q "$out/pagetop-$version-windows-$arch.zip" -d "$tmp/windows"
    loader=/usr/lib/wine/wine64
    [ $arch = x86_64 ] || loader=/usr/lib/wine/wine
    wine=("$source/toolchains/wine-run" "$tmp/wine" "$loader")
    expect_page "${wine[@]}" "$tmp/windows/pagetop-$version-windows-$arch/bin/pagetop.exe"
done

# The source tarball builds and passes its tests, with no git repository,
# through the README's two commands.
tar -xzf "$out/pagetop-$version.tar.gz" -C "$tmp"
(cd "$tmp/pagetop-$version" && cmake --workflow --preset release && cmake --workflow --preset dev) \
    >"$tmp/log" 2>&1 || {
    cat "$tmp/log"
    exit 1
}
expect_page "$tmp/pagetop-$version/build/release/pagetop"
echo "release files checked"
