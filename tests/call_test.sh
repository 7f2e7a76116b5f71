#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# Calls of pagetop_add_header_page, each in a project of its own, and what
# the configure step must do with them, as the README's "What DEPENDS names"
# says: take them, or refuse them with a message that says what to add. A
# refused call is followed in the table by the same call mended as its
# message says, which must be taken. Whether the taken ones build right is
# for the tests that build them (layouts_test, generated_layouts_test).
#
# usage: call_test.sh CMAKE SOURCE
# shellcheck disable=SC2016 # CMake's variables, for CMake to expand
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
cmake=$1 source=$2
version=$("$cmake" --version | sed -n '1s/^cmake version \([0-9]*\.[0-9]*\).*/\1/p')
# at_least VERSION: whether the CMake under test is VERSION or newer.
at_least() {
    [ "$(printf '%s\n' "$1" "$version" | sort -V | head -n 1)" = "$1" ]
}

# Each case is a call, or lines of CMake with calls, and what the configure
# step must do: "taken", or the message it must give. In the lines,
#   '# in other/' starts the lines of the folder other/, which the top
#                 folder takes in before its own lines
#   '# twice'     takes other/ in twice, as other-a/ and other-b/
#   '# minimum V' makes V the project's cmake_minimum_required
#   '# in-source' builds the project in its source folder
#   '# no pagetop' takes no pagetop before the call
# The project's source folder holds source.bin, extra.txt, 'extra
# file.txt' and 'extra[1].txt', and the same with other odd characters;
# CMake writes made-before.bin into its build folder; the folder beside the
# build folder, <build>-inputs, holds m.bin, and again below the build
# folder's full path.
source_bin='${CMAKE_SOURCE_DIR}/source.bin'
merge='add_custom_target(merge COMMAND ${CMAKE_COMMAND} -E touch m.bin)'
command='add_custom_command(OUTPUT m.bin COMMAND ${CMAKE_COMMAND} -E touch m.bin)'
fw=$'enable_language(C)\nfile(WRITE ${CMAKE_BINARY_DIR}/fw.c "int main(void) { return 0; }")\nadd_executable(fw ${CMAKE_BINARY_DIR}/fw.c)'
post_build='add_custom_command(TARGET fw POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:fw> ${CMAKE_BINARY_DIR}/fw.bin'
made_in_other=$'# in other/\nadd_custom_command(OUTPUT m.bin COMMAND ${CMAKE_COMMAND} -E touch m.bin)\nadd_custom_target(merge DEPENDS m.bin)'
declared='is made by a command of'
undeclared='may be made by the build, but nothing says so'
named_missing='named in DEPENDS as a file CMake writes before the build, does not exist'
cases=(
    # call                                      what the configure step does
    'MERGED m.bin'                              'OUTPUT and MERGED take one file each'
    'OUTPUT h.txt'                              'OUTPUT and MERGED take one file each'
    'OUTPUT MERGED m.bin'                       'OUTPUT and MERGED take one file each'
    'OUTPUT h.txt MERGED m.bin BOGUS x'         'pagetop_add_header_page(OUTPUT h.txt MERGED m.bin BOGUS x): OUTPUT and MERGED take'
    'OUTPUT h.txt extra.txt MERGED m.bin'       'pagetop_add_header_page(OUTPUT h.txt extra.txt MERGED m.bin): OUTPUT and MERGED take'
    'h.txt OUTPUT h.txt MERGED m.bin'           'OUTPUT and MERGED take one file each'
    'OUTPUT m.bin MERGED ./m.bin'               'OUTPUT and MERGED are the same file'

    # Two rules for one OUTPUT, however far apart, however spelt; two
    # OUTPUTs are two. A ']' in OUTPUT, which CMake lists beside no other
    # rule's output.
    "pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)
pagetop_add_header_page(OUTPUT i.txt MERGED $source_bin)"
    taken
    "pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)
pagetop_add_header_page(OUTPUT ./h.txt MERGED $source_bin)"
    'another call writes OUTPUT'
    "pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)
# in other/
pagetop_add_header_page(OUTPUT ../h.txt MERGED $source_bin)"
    'another call writes OUTPUT'
    'OUTPUT h]]x.txt MERGED ${CMAKE_SOURCE_DIR}/source]]x.bin' "holds a ']', which CMake cannot list beside"
    'OUTPUT h]=]x.txt MERGED ${CMAKE_SOURCE_DIR}/source]]x.bin' "holds a ']'"
    'OUTPUT hx.txt MERGED ${CMAKE_SOURCE_DIR}/source]]x.bin' taken
    'OUTPUT hx.txt MERGED ${CMAKE_SOURCE_DIR}/source]]x.bin DEPENDS ${CMAKE_SOURCE_DIR}/source]]x.bin extra.txt' taken

    # A command of the build: DEPENDS names a target of its folder, which
    # runs it; where none does, one is added there. The message names the
    # folder, whichever the call's.
    "$command
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin)"
    "$declared $tmp/project"
    "$command
add_custom_target(merge DEPENDS m.bin)
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge)"
    taken
    "pagetop_add_header_page(OUTPUT h.txt MERGED other/m.bin)
$made_in_other"
    "$declared $tmp/project"
    "pagetop_add_header_page(OUTPUT h.txt MERGED other/m.bin DEPENDS merge)
$made_in_other"
    taken
    # A folder whose build folder is outside the build tree.
    'file(WRITE ${CMAKE_SOURCE_DIR}/away/CMakeLists.txt "add_custom_command(OUTPUT m.bin COMMAND \${CMAKE_COMMAND} -E touch m.bin)")
add_subdirectory(away ${CMAKE_BINARY_DIR}-away)
pagetop_add_header_page(OUTPUT h.txt MERGED ${CMAKE_BINARY_DIR}-away/m.bin)'
    "$declared $tmp/project"
    'file(WRITE ${CMAKE_SOURCE_DIR}/away/CMakeLists.txt "add_custom_command(OUTPUT m.bin COMMAND \${CMAKE_COMMAND} -E touch m.bin)
add_custom_target(away DEPENDS m.bin)")
add_subdirectory(away ${CMAKE_BINARY_DIR}-away)
pagetop_add_header_page(OUTPUT h.txt MERGED ${CMAKE_BINARY_DIR}-away/m.bin DEPENDS away)'
    taken
    # The command's output in DEPENDS is no target; a target of another
    # folder cannot run the command.
    "pagetop_add_header_page(OUTPUT h.txt MERGED other/m.bin DEPENDS other/m.bin)
$made_in_other"
    "$declared"
    "add_custom_target(top)
pagetop_add_header_page(OUTPUT h.txt MERGED other/m.bin DEPENDS top)
# in other/
$command"
    "other: name in DEPENDS its target there that runs it"
    "add_custom_target(top)
pagetop_add_header_page(OUTPUT h.txt MERGED other/m.bin DEPENDS top merge)
# in other/
$command
add_custom_target(merge DEPENDS m.bin)"
    taken
    # A step's output that it declares: the target whose step it is.
    "$fw
$post_build BYPRODUCTS \${CMAKE_BINARY_DIR}/fw.bin)
pagetop_add_header_page(OUTPUT h.txt MERGED fw.bin)"
    "$declared $tmp/project"
    "$fw
$post_build BYPRODUCTS \${CMAKE_BINARY_DIR}/fw.bin)
pagetop_add_header_page(OUTPUT h.txt MERGED fw.bin DEPENDS fw)"
    taken
    # A folder taken in twice: each copy's call names its own maker, and
    # each copy's command's output, where CMake tells the copies apart (from
    # 3.20 on).
    "# twice
# in other/
string(MAKE_C_IDENTIFIER \${CMAKE_CURRENT_BINARY_DIR} copy)
$command
add_custom_target(merge_\${copy} DEPENDS m.bin)
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge_\${copy})"
    taken
    "# twice
# in other/
$command
pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin DEPENDS m.bin)"
    "$(at_least 3.20 && echo taken || echo 'DEPENDS m.bin is neither a target nor a file')"

    # A step that writes the merged file without declaring it: the target
    # whose step it is, of any kind, with others to wait for.
    "$merge
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge)"
    taken
    "$merge
$fw
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS fw merge)"
    taken
    "$fw
$post_build)
pagetop_add_header_page(OUTPUT h.txt MERGED fw.bin DEPENDS fw)"
    taken
    "# in-source
$fw
$post_build)
pagetop_add_header_page(OUTPUT h.txt MERGED fw.bin DEPENDS fw)"
    taken
    "$fw
pagetop_add_header_page(OUTPUT h.txt MERGED fw DEPENDS fw)"
    taken
    "$fw
pagetop_add_header_page(OUTPUT h.txt MERGED fw.bin)"
    "$undeclared"
    # Targets whose names if() reads as false.
    "add_custom_target(off COMMAND \${CMAKE_COMMAND} -E touch m.bin)
add_custom_target(x-NOTFOUND COMMAND \${CMAKE_COMMAND} -E touch n.bin)
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS off)
pagetop_add_header_page(OUTPUT i.txt MERGED n.bin DEPENDS x-NOTFOUND)"
    taken

    # A file CMake writes: MERGED itself, by any spelling, beside targets
    # to wait for too.
    'OUTPUT h.txt MERGED made-before.bin'       "$undeclared"
    'OUTPUT h.txt MERGED made-before.bin DEPENDS made-before.bin' taken
    'OUTPUT h.txt MERGED made-before.bin DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/./made-before.bin' taken
    "$merge
pagetop_add_header_page(OUTPUT h.txt MERGED made-before.bin DEPENDS made-before.bin merge)"
    taken
    'OUTPUT h.txt MERGED m.bin DEPENDS m.bin'   "$named_missing"
    # Beside a target of the build, MERGED may be that target's, unsaid: it
    # is waited for at every build, whether it exists yet or not.
    "$merge
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge m.bin)"
    taken
    # file(GENERATE) writes after the check: the message's configure_file.
    'file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/gen.bin CONTENT x)
pagetop_add_header_page(OUTPUT h.txt MERGED gen.bin DEPENDS gen.bin)'
    "$named_missing"
    'file(WRITE ${CMAKE_BINARY_DIR}/gen.in x)
configure_file(${CMAKE_BINARY_DIR}/gen.in ${CMAKE_BINARY_DIR}/gen.bin COPYONLY)
pagetop_add_header_page(OUTPUT h.txt MERGED gen.bin DEPENDS gen.bin)'
    taken

    # Nothing in the build: a source, a file outside the build tree, one
    # beside it whose folder's name begins with the build folder's; a
    # source in an in-source build.
    "OUTPUT h.txt MERGED $source_bin"           taken
    $'# in-source\npagetop_add_header_page(OUTPUT h.txt MERGED source.bin)'
    taken
    'OUTPUT h.txt MERGED ${CMAKE_BINARY_DIR}-inputs/m.bin' taken
    'OUTPUT h.txt MERGED ${CMAKE_BINARY_DIR}-inputs${CMAKE_BINARY_DIR}/m.bin' taken
    'OUTPUT h.txt MERGED /no/such/folder/m.bin' "$undeclared"
    "$fw
pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin DEPENDS fw)"
    taken

    # Files besides, with spaces and brackets, or made by a command of the
    # folder; imported targets, of this folder alone too; names that are
    # neither targets nor files, and add_custom_command's keywords (below).
    "OUTPUT h.txt MERGED $source_bin DEPENDS extra.txt \"extra file.txt\"" taken
    "OUTPUT h.txt MERGED $source_bin DEPENDS extra[1].txt extra.txt" taken
    "$command
pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin DEPENDS m.bin)"
    taken
    "# in other/
add_executable(ext::tool IMPORTED)
set_target_properties(ext::tool PROPERTIES IMPORTED_LOCATION \${CMAKE_COMMAND})
pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin DEPENDS ext::tool)"
    taken
    "add_executable(ext::tool IMPORTED)
pagetop_add_header_page(OUTPUT h.txt MERGED made-before.bin DEPENDS ext::tool)"
    "$undeclared"
    'OUTPUT h.txt MERGED made-before.bin DEPENDS made-before.bin no-such-target' 'DEPENDS no-such-target is neither a target nor a file'
    # Words add_custom_command takes for its keywords: a target or a file
    # of that name all the same.
    "add_custom_target(VERBATIM)
file(WRITE \${CMAKE_SOURCE_DIR}/VERSION x)
pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin DEPENDS VERBATIM VERSION)"
    taken

    # No pagetop to run.
    $'# no pagetop\npagetop_add_header_page(OUTPUT h.txt MERGED ${CMAKE_SOURCE_DIR}/source.bin)'
    'no pagetop::pagetop-file to run'

    # Odd names: '>', '<', ';', '$' and brackets.
    'OUTPUT h.txt MERGED ${CMAKE_SOURCE_DIR}/a>b<c.bin DEPENDS ${CMAKE_SOURCE_DIR}/a>b<c.bin' taken
    'OUTPUT h.txt MERGED "${CMAKE_SOURCE_DIR}/source;x.bin"' taken
    'OUTPUT h.txt MERGED "${CMAKE_SOURCE_DIR}/source;x.bin" DEPENDS "${CMAKE_SOURCE_DIR}/./source;x.bin"' taken

    # The caller's variables are the caller's business, and a wrapper's
    # parsed arguments too.
    "$(sed -n 's/^ *set(\([a-z_]*\) .*/set(\1 "junk;[x")/p' "$source/cmake/pagetop_add_header_page.cmake" | sort -u)
pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)"
    taken
    "function(wrapper)
    cmake_parse_arguments(arg \"\" \"OUTPUT;MERGED\" \"DEPENDS\" \${ARGN})
    pagetop_add_header_page(OUTPUT \${arg_OUTPUT} MERGED \${arg_MERGED})
endfunction()
wrapper(OUTPUT h.txt MERGED $source_bin)"
    taken
)
if at_least 3.24; then
    cases+=(
        # What an expression names CMake cannot look at: the targets
        # DEPENDS names, or MERGED itself where CMake writes it.
        'OUTPUT h.txt MERGED $<CONFIG>/m.bin'   "MERGED \$<CONFIG>/m.bin $undeclared"
        "$merge
pagetop_add_header_page(OUTPUT h.txt MERGED \$<CONFIG>/m.bin DEPENDS merge)"
        taken
        'file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/$<CONFIG>/gen.bin CONTENT x)
pagetop_add_header_page(OUTPUT h.txt MERGED ${CMAKE_BINARY_DIR}/$<CONFIG>/gen.bin DEPENDS ${CMAKE_BINARY_DIR}/$<CONFIG>/gen.bin)'
        taken
        # A target's file names its maker, built here or imported; another
        # file in its folder may be anyone's.
        "$fw
pagetop_add_header_page(OUTPUT h.txt MERGED \$<TARGET_FILE:fw>)"
        taken
        "add_executable(imp IMPORTED)
set_target_properties(imp PROPERTIES IMPORTED_LOCATION $source_bin)
pagetop_add_header_page(OUTPUT h.txt MERGED \$<TARGET_FILE:imp>)
pagetop_add_header_page(OUTPUT i.txt MERGED \$<TARGET_FILE:imp> DEPENDS imp)"
        taken
        "$fw
pagetop_add_header_page(OUTPUT h.txt MERGED \$<TARGET_FILE_DIR:fw>/fw.bin)"
        "MERGED \$<TARGET_FILE_DIR:fw>/fw.bin $undeclared"
        "$fw
pagetop_add_header_page(OUTPUT h.txt MERGED \$<TARGET_FILE_DIR:fw>/fw.bin DEPENDS fw)"
        taken
        # One file, however its expression is spelt and wherever the call.
        "pagetop_add_header_page(OUTPUT \${CMAKE_BINARY_DIR}/img/\$<CONFIG>/h.txt MERGED $source_bin)
# in other/
pagetop_add_header_page(OUTPUT \${CMAKE_BINARY_DIR}/img/\$<CONFIG>/h.txt MERGED $source_bin)"
        'another call writes OUTPUT'
        'OUTPUT img/$<CONFIG>/fw.bin MERGED img/$<CONFIG>/../$<CONFIG>/fw.bin DEPENDS merge' 'OUTPUT and MERGED are the same file'
    )
fi
# A call that a deferred call of the project's own makes, after the check of
# the calls before it: checked all the same.
if at_least 3.20; then
    cases+=(
        "pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)
cmake_language(DEFER CALL pagetop_add_header_page OUTPUT i.txt MERGED made-before.bin)"
        "$undeclared"
    )
fi
# A maker defined after the call: CMake before 3.20 checks a call where it
# stands, later ones once every directory is read, a subproject's too. A
# folder of the maker's name is no maker.
late=taken late_other=taken
if ! at_least 3.20; then
    late='DEPENDS merge is neither a target nor a file (before CMake 3.20 a call is checked where it stands'
    late_other='name its maker in DEPENDS (before CMake 3.20, defined before the call)'
fi
cases+=(
    "pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge)
$merge"
    "$late"
    "$merge
# in other/
project(other LANGUAGES NONE)
pagetop_add_header_page(OUTPUT h.txt MERGED \${CMAKE_BINARY_DIR}/m.bin DEPENDS merge)"
    "$late"
    "pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS other)
add_custom_target(other COMMAND \${CMAKE_COMMAND} -E touch m.bin)"
    "$late_other"
)
# The caller's policies are not the function's. CMake 4 takes no version
# before 3.5.
at_least 4.0 || cases+=("# minimum 3.2
pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)" taken)
# Every keyword of add_custom_command, as CMake's own help lists them,
# which must not pass for a target or a file in DEPENDS.
keywords=$("$cmake" --help-command add_custom_command |
    sed -n 's/^ *``\([A-Z_]*\)``$/\1/p; /^ *add_custom_command(/,/)/p' | grep -o '\b[A-Z][A-Z_]\{2,\}\b' | sort -u)
[ "$(wc -l <<<"$keywords")" -gt 10 ] || stop "no keywords read from CMake's help: $keywords"
for keyword in $keywords; do
    case $keyword in OUTPUT | MERGED | DEPENDS) continue ;; esac
    cases+=("OUTPUT h.txt MERGED made-before.bin DEPENDS made-before.bin $keyword x" "DEPENDS $keyword is neither a target nor a file")
done

for ((k = 0; k < ${#cases[@]}; k += 2)); do
    call=${cases[k]} want=${cases[k + 1]}
    [[ $call == *'('* ]] || call="pagetop_add_header_page($call)"
    folder=project$k
    project=$tmp/$folder build=$tmp/project$k-build
    [[ $call != *'# in-source'* ]] || build=$project
    minimum=3.18
    [[ $call != *'# minimum '* ]] || minimum=$(sed -n 's/^# minimum //p' <<<"$call")
    mkdir -p "$project/other" "$build-inputs"
    for file in source.bin 'source]]x.bin' 'source;x.bin' 'a>b<c.bin' extra.txt 'extra file.txt' 'extra[1].txt'; do
        printf x >"$project/$file"
    done
    mkdir -p "$build-inputs$build"
    printf x >"$build-inputs/m.bin"
    printf x >"$build-inputs$build/m.bin"
    {
        echo "cmake_minimum_required(VERSION $minimum)"
        echo "project(calls LANGUAGES NONE)"
        # What find_package(pagetop) gives, with a tool that never runs.
        if [[ $call != *'# no pagetop'* ]]; then
            for program in pagetop pagetop-file; do
                echo "add_executable(pagetop::$program IMPORTED GLOBAL)"
                echo "set_target_properties(pagetop::$program PROPERTIES IMPORTED_LOCATION /bin/true)"
            done
        fi
        echo "include(\"$source/cmake/pagetop_add_header_page.cmake\")"
        echo 'file(WRITE "${CMAKE_BINARY_DIR}/made-before.bin" x)'
        if [[ $call == *'# twice'* ]]; then
            echo "add_subdirectory(other other-a)"
            echo "add_subdirectory(other other-b)"
        elif [[ $call == *'# in other/'* ]]; then
            echo "add_subdirectory(other)"
        fi
        sed '/^# in other\//,$d' <<<"$call"
    } >"$project/CMakeLists.txt"
    sed -n '/^# in other\//,$p' <<<"$call" >"$project/other/CMakeLists.txt"
    context=$call
    # A configure step that loops never ends by itself.
    timeout 120 "$cmake" -S "$project" -B "$build" >"$tmp/log" 2>&1
    status=$?
    if [ $status = 124 ]; then
        fail "the configure step did not end in 120 s"
    elif [ $status = 0 ]; then
        [ "$want" = taken ] || fail "taken, though it should say \"$want\""
    elif [ "$want" = taken ]; then
        fail "refused"
    elif ! tr -s ' \n' '  ' <"$tmp/log" | grep -qF "pagetop_add_header_page" ||
        ! tr -s ' \n' '  ' <"$tmp/log" | grep -qF "$want"; then
        fail "does not say \"$want\""
    fi
done
finish
