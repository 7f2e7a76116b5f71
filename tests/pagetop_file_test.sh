#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# Runs pagetop-file as a build rule does, and checks what its users see: the
# page it writes, byte for byte the one pagetop prints for the size, over
# the size edges; when it writes the page anew and when it keeps it; its
# messages, log line and exit statuses; names in any script; a reader
# alongside, who never finds the page missing or part-written; and what is
# left at the output after a failure: no page of another merged file, no
# temporary.
#
# usage: pagetop_file_test.sh GROUP PAGETOP_FILE PAGETOP [EMULATOR...]
#   GROUP     contract (the table of cases below) or fault-injection (strace
#             makes the writes, the close and the rename fail)
#   EMULATOR  the command the cross-built programs run behind
#
# Exits 77, skipped, where the machine lacks what a group needs.
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
group=$1 pagetop_file=$2 pagetop=$3
shift 3
emulator=("$@")
cd "$tmp" || exit
usage="Usage: pagetop-file [--if-changed] [--verbose] [--] <merged_file> <output>"

# run ARG...: runs pagetop-file, behind $via where set; its stderr, without
# Windows' "\r", in $err and its exit status in $status. A run that waits
# for something, as on a pipe's writer, fails after a minute.
via=()
run() {
    timeout 60 "${via[@]}" "${emulator[@]}" "$pagetop_file" "$@" >out 2>err.raw
    status=$?
    err=$(tr -d '\r' <err.raw)
}

# expect STATUS STDERR: the last run exited STATUS and said STDERR.
expect() {
    [ "$status" = "$1" ] || fail "exit status $status, want $1 (stderr: $err)"
    [ "$err" = "$2" ] || fail "stderr '$err', want '$2'"
}

# pagetop_page SIZE FILE: what pagetop prints for SIZE, into FILE.
pagetop_page() {
    "${emulator[@]}" "$pagetop" "$1" >"$2" || fail "pagetop $1 failed"
}

# left FILE...: the case's folder holds these files, and no others.
left() {
    local listed
    listed=$(find . -mindepth 1 -maxdepth 1 ! -name out ! -name 'err*' ! -name '.' -printf '%P\n' | sort)
    [ "$listed" = "$(printf '%s\n' "$@" | grep . | sort)" ] || fail "left '$(tr '\n' ' ' <<<"$listed")', want '$*'"
}

# page_of SIZE FILE: writes into FILE the page of a merged file of SIZE bytes.
page_of() {
    printf '0x%08x\n' "$1" >"$2"
    printf '0x00000000\n%.0s' {1..511} >>"$2"
}

# fresh: an empty folder for the next case; a stale page of 7 bytes at
# out.txt, to be replaced or removed.
fresh() {
    cd "$tmp" && rm -rf case && mkdir case && cd case || exit
    page_of 7 out.txt
}

case $group in
contract)
    # The page of every size edge is pagetop's, byte for byte; past 32 bits
    # there is none, and the stale page goes. Sparse files, so 4 GiB costs
    # nothing.
    for size in 0 1 1234 2147483647 2147483648 4294967295 4294967296 5000000000; do
        context="size $size"
        fresh
        truncate -s "$size" merged.bin
        run merged.bin out.txt
        if [ "$size" -le 4294967295 ]; then
            expect 0 ""
            pagetop_page "$size" want
            cmp -s out.txt want || fail "out.txt is not pagetop's page: $(head -n 1 out.txt)"
            left merged.bin out.txt want
        else
            expect 1 "pagetop-file: merged.bin: its size, $size bytes, does not fit in the page's 32-bit size word"
            left merged.bin
        fi
    done

    # The failures, each with the files it leaves: a stale page goes, and
    # anything else at the output stays, byte for byte, the page of this
    # merged file too. Each row: how the case is set up, the arguments, the
    # exit status and the message. --verbose prints nothing where a run
    # fails before it writes, and its line where the write itself fails.
    native=true
    [ ${#emulator[@]} -eq 0 ] || native=false
    while IFS='|' read -r setup arguments want_status want_err want_left; do
        setup=$(xargs <<<"$setup") want_status=$(xargs <<<"$want_status")
        want_err=$(sed 's/^ *//;s/ *$//' <<<"$want_err")
        context=$setup
        fresh
        case $setup in
        missing) ;;
        folder) mkdir merged.bin ;;
        fifo) $native || continue && mkfifo merged.bin ;;
        fifo-output) $native || continue && head -c 5 /dev/zero >merged.bin && rm out.txt && mkfifo out.txt ;;
        unreadable*)
            # Root reads every file: then as nobody, in a folder nobody may write.
            { $native && command -v setpriv >/dev/null; } || continue
            head -c 5 /dev/zero >merged.bin && chmod 000 merged.bin
            [ "$setup" != unreadable-own-page ] || page_of 5 out.txt
            [ "$(id -u)" != 0 ] || { chmod 777 . && chown nobody out.txt && via=(setpriv --reuid=nobody --regid=nogroup --clear-groups); }
            ;;
        no-folder) head -c 5 /dev/zero >merged.bin ;;
        output-folder) head -c 5 /dev/zero >merged.bin && rm out.txt && mkdir out.txt ;;
        itself) head -c 5 /dev/zero >merged.bin && rm out.txt ;;
        not-a-page) echo "not a page" >out.txt ;;
        usage*) head -c 5 /dev/zero >merged.bin ;;
        esac
        rm -f ../before
        [ ! -f out.txt ] || cp out.txt ../before
        # shellcheck disable=SC2086 # the arguments are words
        run --verbose $arguments
        via=()
        expect "$want_status" "$want_err"
        if [ "$setup" = no-folder ]; then
            printf 'Writing the header page of merged.bin into no/out.txt\n' | cmp -s - out ||
                fail "--verbose printed '$(cat out)'"
        elif [ -s out ]; then
            fail "--verbose printed '$(cat out)', though no page was written"
        fi
        # shellcheck disable=SC2086 # the files are words
        left $want_left
        if [ -f ../before ] && [ -e out.txt ] && [[ " $want_left " = *" out.txt "* ]]; then
            cmp -s out.txt ../before || fail "out.txt changed: $(head -n 1 out.txt)"
        fi
    done <<EOF
missing       | merged.bin out.txt         | 1 | pagetop-file: merged.bin: No such file or directory |
folder        | merged.bin out.txt         | 1 | pagetop-file: merged.bin: Is a directory            | merged.bin
fifo          | merged.bin out.txt         | 1 | pagetop-file: merged.bin: not a regular file        | merged.bin
unreadable    | merged.bin out.txt         | 1 | pagetop-file: merged.bin: Permission denied         | merged.bin
unreadable-own-page | merged.bin out.txt   | 1 | pagetop-file: merged.bin: Permission denied         | merged.bin out.txt
no-folder     | merged.bin no/out.txt      | 1 | pagetop-file: no/out.txt: No such file or directory | merged.bin out.txt
output-folder | merged.bin out.txt         | 1 | pagetop-file: out.txt: Is a directory               | merged.bin out.txt
fifo-output   | merged.bin out.txt         | 1 | pagetop-file: out.txt: not a regular file           | merged.bin out.txt
itself        | merged.bin ./merged.bin    | 1 | pagetop-file: ./merged.bin: is the merged file itself | merged.bin
not-a-page    | missing.bin out.txt        | 1 | pagetop-file: missing.bin: No such file or directory | out.txt
usage-none    |                            | 2 | $usage | merged.bin out.txt
usage-one     | merged.bin                 | 2 | $usage | merged.bin out.txt
usage-three   | merged.bin out.txt more    | 2 | $usage | merged.bin out.txt
EOF
    context=

    # Names with spaces and a leading '-', after '--'; without it, such a
    # name is taken for an unknown option.
    context="odd names"
    fresh
    head -c 1234 /dev/zero >"-merged file.bin"
    run -- "-merged file.bin" "-out page.txt"
    expect 0 ""
    is_page "-out page.txt" 1234 || fail "no page for 1234 in '-out page.txt'"
    run "-merged file.bin" out.txt
    expect 2 "pagetop-file: -merged file.bin: unknown option (-- goes before such a name)
$usage"

    # --help and --version, on stdout, with status 0.
    context="--help and --version"
    run --help
    expect 0 ""
    [ "$(tr -d '\r' <out | head -n 1)" = "$usage" ] || fail "--help prints $(cat out)"
    run --version
    expect 0 ""
    grep -qx "pagetop-file [0-9]*\.[0-9]*\.[0-9]*.\?" out || fail "--version prints $(cat out)"

    # Files at names a temporary once had are not the run's own: a file and,
    # natively, where links are Unix links, a link there stay as they are,
    # and so does what the link points at; a merged file behind a link is
    # the file it names.
    context="others' files and links"
    fresh
    head -c 1234 /dev/zero >merged.bin
    echo leftover >out.txt.partial
    run merged.bin out.txt
    expect 0 ""
    is_page out.txt 1234 || fail "no page beside a file of another's"
    [ "$(cat out.txt.partial)" = leftover ] || fail "changed a file of another's"
    left merged.bin out.txt out.txt.partial
    run out.txt.partial out.txt
    expect 0 ""
    [ "$(cat out.txt.partial)" = leftover ] || fail "changed the merged file, named like a temporary"
    if $native; then
        rm out.txt.partial
        mv merged.bin target.bin
        ln -s target.bin merged.bin
        echo keep >kept
        ln -s kept out.txt.partial
        rm out.txt
        run merged.bin out.txt
        expect 0 ""
        is_page out.txt 1234 || fail "no page for the file behind a link"
        { [ "$(cat kept)" = keep ] && [ -L out.txt.partial ]; } || fail "wrote through a link, or took it away"
        left kept merged.bin out.txt out.txt.partial target.bin
    fi

    # Without --if-changed the page is written anew, right or not, so that
    # it is newer than all its rule depends on, as make expects of a rule it
    # ran. With it, a right page is kept, time and all, whether older or
    # newer than the merged file, and a wrong or missing one is written.
    # --verbose says so exactly when the page is written. Each row: the
    # option, what out.txt holds, its time beside the merged file's, and
    # whether it is kept or written.
    while read -r option held time want; do
        [ "$option" != - ] || option=
        context="${option:-no option}, $held page, $time: $want"
        fresh
        head -c 1234 /dev/zero >merged.bin
        case $held in
        right) page_of 1234 out.txt ;;
        none) rm out.txt ;;
        esac
        touch -d 2001-01-01 merged.bin
        case $time in
        older) touch -d 2000-01-01 out.txt ;;
        newer) touch -d 2002-01-01 out.txt ;;
        esac
        was=$(stat -c %Y out.txt 2>/dev/null)
        # shellcheck disable=SC2086 # no option is no word
        run $option --verbose merged.bin out.txt
        expect 0 ""
        is_page out.txt 1234 || fail "out.txt holds no page for 1234: $(head -n 1 out.txt)"
        left merged.bin out.txt
        if [ "$want" = kept ]; then
            [ "$(stat -c %Y out.txt)" = "$was" ] || fail "the page was written again"
            [ ! -s out ] || fail "--verbose printed '$(cat out)', though the page was kept"
        else
            [ "$(stat -c %Y out.txt)" -gt "$(date -d 2002-01-01 +%s)" ] || fail "the page was kept"
            printf 'Writing the header page of merged.bin into out.txt\n' | cmp -s - out ||
                fail "--verbose printed '$(cat out)'"
        fi
    done <<'EOF'
-            right newer written
-            right older written
--if-changed right newer kept
--if-changed right older kept
-            wrong newer written
--if-changed wrong newer written
-            none  -     written
--if-changed none  -     written
EOF
    context=

    # Names in any script, in a folder named so too, as in C:\Users\Jürgen
    # on a Japanese system: Windows takes them whatever its code page, and
    # the messages and the log line show them in UTF-8. wine maps names
    # through the Unix locale.
    context="names in any script"
    fresh
    folder="Jürgen ファーム"
    mkdir "$folder"
    head -c 1234 /dev/zero >"$folder/ファーム ü.bin"
    via=(env LC_ALL=C.UTF-8)
    run --verbose "$folder/ファーム ü.bin" "$folder/ファーム ü.txt"
    expect 0 ""
    is_page "$folder/ファーム ü.txt" 1234 || fail "no page for 1234 in '$folder/ファーム ü.txt'"
    printf 'Writing the header page of %s into %s\n' "$folder/ファーム ü.bin" "$folder/ファーム ü.txt" |
        cmp -s - out || fail "--verbose printed '$(cat out)'"
    run "$folder/ファーム ü-missing.bin" "$folder/ファーム ü.txt"
    via=()
    expect 1 "pagetop-file: $folder/ファーム ü-missing.bin: No such file or directory"
    listed=$(find "$folder" -mindepth 1 -printf '%P\n')
    [ "$listed" = "ファーム ü.bin" ] || fail "'$folder' holds $(tr '\n' ' ' <<<"$listed")"

    # One step replaces the page: a reader alongside, as a step of a build
    # that reads the page while another writes it, finds the old page or
    # the new one, whole, and never none.
    context="a reader alongside"
    fresh
    while [ ! -e finished ]; do
        if ! mapfile lines 2>/dev/null <out.txt; then
            echo "no page"
        elif [ ${#lines[@]} != 512 ] || [ "${lines[511]}" != $'0x00000000\n' ]; then
            echo "part of a page"
        fi
    done >reader.log &
    reader=$!
    for ((round = 1; round <= 100; round++)); do
        head -c $round /dev/zero >merged.bin
        run merged.bin out.txt
        [ "$status" = 0 ] || {
            fail "round $round: $err"
            break
        }
    done
    touch finished
    wait $reader
    is_page out.txt $((round - 1)) || fail "no page for $((round - 1)) after the last round"
    [ ! -s reader.log ] || fail "the reader found $(sort reader.log | uniq -c | tr -s '\n ' '  ')"
    left finished merged.bin out.txt reader.log

    # Two runs at once for one output, as two targets of a parallel make
    # may start: both succeed, and the page is whole, every time.
    if $native; then
        context="two runs at once"
        fresh
        for ((round = 0; round < 100; round++)); do
            head -c $((round + 1)) /dev/zero >merged.bin
            "$pagetop_file" merged.bin out.txt 2>>err &
            first=$!
            "$pagetop_file" merged.bin out.txt 2>>err
            second=$?
            wait $first || second=1
            { [ $second = 0 ] && is_page out.txt $((round + 1)); } || {
                fail "round $round: $(cat err), out.txt: $(wc -c <out.txt) bytes"
                break
            }
        done
        left merged.bin out.txt
    fi
    ;;
fault-injection)
    # Errors that only a failing system call shows: the temporary's write
    # and close, and the rename that puts it in place. Each leaves no page
    # of another merged file, and no temporary.
    [ ${#emulator[@]} -eq 0 ] || skip "strace would trace the emulator"
    strace -o /dev/null true 2>/dev/null || skip "needs strace, allowed to trace"
    for fault in write close rename; do
        context="$fault fails"
        case $fault in
        write | close) call=$fault ;;
        rename) call=rename,renameat,renameat2 ;;
        esac
        # The call on the temporary, by its number among those strace sees
        # in a run that succeeds: the last one.
        fresh
        head -c 1234 /dev/zero >merged.bin
        strace -o ../trace -e trace="$call" -- "$pagetop_file" merged.bin out.txt 2>/dev/null
        nth=$(grep -c "^$fault\|^rename" ../trace)
        fresh
        head -c 1234 /dev/zero >merged.bin
        via=(strace -o /dev/null -e inject="$call:error=EIO:when=$nth" --)
        run merged.bin out.txt
        via=()
        expect 1 "pagetop-file: out.txt: Input/output error"
        left merged.bin
    done
    # A page of this merged file, which every run writes anew, stays where
    # the write fails: it is still the right page.
    context="rename fails over this file's page"
    fresh
    head -c 1234 /dev/zero >merged.bin
    page_of 1234 out.txt
    via=(strace -o /dev/null -e inject="rename,renameat,renameat2:error=EIO" --)
    run merged.bin out.txt
    via=()
    expect 1 "pagetop-file: out.txt: Input/output error"
    is_page out.txt 1234 || fail "took away the merged file's own page"
    left merged.bin out.txt
    # Standard output, like pagetop's, is checked: --help's, and the line
    # of --verbose, whose page is written all the same.
    if [ -w /dev/full ]; then
        fresh
        head -c 1234 /dev/zero >merged.bin
        for arguments in --help "--verbose merged.bin out.txt"; do
            context="$arguments to a full disk"
            # shellcheck disable=SC2086 # the arguments are words
            "$pagetop_file" $arguments >/dev/full 2>err.raw
            status=$? err=$(tr -d '\r' <err.raw)
            expect 1 "pagetop-file: write error: No space left on device"
        done
        is_page out.txt 1234 || fail "no page for 1234"
    fi
    ;;
*)
    echo "unknown test group: $group" >&2
    exit 2
    ;;
esac
finish
