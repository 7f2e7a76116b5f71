#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# Calls of pagetop_add_header_page, each in a project of its own, and what
# the configure step must do with them: take them, or refuse them with a
# message that says what is wrong. A refused layout is followed by the same
# layout mended as its message says, which must be taken.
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
#   '# minimum V' makes V the project's cmake_minimum_required
#   '# in-source' builds the project in its source folder
#   '# folder X'  puts the project in a folder whose name ends in X
#   '# no pagetop' takes no pagetop before the call
# The project's source folder holds source.bin and extra.txt; CMake writes
# made-before.bin into its build folder.
source_bin='${CMAKE_SOURCE_DIR}/source.bin'
made_by_merge='add_custom_target(merge COMMAND ${CMAKE_COMMAND} -E touch m.bin)'
declared_by_merge='add_custom_target(merge COMMAND ${CMAKE_COMMAND} -E touch m.bin BYPRODUCTS m.bin)'
fw=$'enable_language(C)\nfile(WRITE ${CMAKE_BINARY_DIR}/fw.c "int main(void) { return 0; }")\nadd_executable(fw ${CMAKE_BINARY_DIR}/fw.c)'
outside_bin='${CMAKE_SOURCE_DIR}/out.bin'
made_in_other=$'# in other/\nadd_custom_command(OUTPUT m.bin COMMAND ${CMAKE_COMMAND} -E touch m.bin)\nadd_custom_target(merge DEPENDS m.bin)'
cases=(
    # call                                      what the configure step does
    'MERGED m.bin'                              'OUTPUT <file> is missing'
    'OUTPUT h.txt'                              'MERGED <file> is missing'
    'OUTPUT MERGED m.bin'                       'OUTPUT <file> is missing'
    'OUTPUT h.txt MERGED m.bin BOGUS x'         'unknown keyword BOGUS'
    'OUTPUT h.txt extra.txt MERGED m.bin'       "OUTPUT takes one file, but 'extra.txt' follows 'h.txt'"
    'OUTPUT h.txt MERGED m.bin other.bin'       "MERGED takes one file, but 'other.bin' follows 'm.bin'"
    'OUTPUT h.txt OUTPUT i.txt MERGED m.bin'    'OUTPUT is given twice'
    'h.txt OUTPUT h.txt MERGED m.bin'           "'h.txt' comes before any keyword"
    'OUTPUT m.bin MERGED ./m.bin'               'OUTPUT and MERGED are the same file'

    # Two rules for one OUTPUT, however far apart; two OUTPUTs are two.
    "pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)
pagetop_add_header_page(OUTPUT i.txt MERGED $source_bin)"
    taken
    "pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)
pagetop_add_header_page(OUTPUT i.txt MERGED $source_bin)
pagetop_add_header_page(OUTPUT ./h.txt MERGED $source_bin)"
    'another call writes OUTPUT'
    "pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)
# in other/
pagetop_add_header_page(OUTPUT ../h.txt MERGED $source_bin)"
    'another call writes OUTPUT'

    # A custom target that writes MERGED without saying so.
    "$made_by_merge
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge)"
    'the custom target merge in DEPENDS does not list MERGED m.bin in its BYPRODUCTS'
    "$declared_by_merge
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge)"
    taken
    # One that writes something else: MERGED is a file of its own.
    "$made_by_merge
pagetop_add_header_page(OUTPUT h.txt MERGED made-before.bin DEPENDS merge)"
    'the custom target merge in DEPENDS does not list MERGED made-before.bin in its BYPRODUCTS'
    "$made_by_merge
pagetop_add_header_page(OUTPUT h.txt MERGED made-before.bin DEPENDS merge made-before.bin)"
    taken
    # Every item of DEPENDS counts.
    "$made_by_merge
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS extra.txt merge)"
    'the custom target merge in DEPENDS does not list MERGED m.bin in its BYPRODUCTS'
    "$declared_by_merge
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge extra.txt)"
    taken
    "$declared_by_merge
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge missing.txt)"
    'DEPENDS missing.txt is neither a target nor a file'

    # A file of the build tree that nothing declares.
    'OUTPUT h.txt MERGED m.bin'                 'is a file of the build tree, but nothing in the build says it makes it'
    'OUTPUT h.txt MERGED made-before.bin'       'is a file of the build tree, but nothing in the build says it makes it'
    'OUTPUT h.txt MERGED made-before.bin DEPENDS made-before.bin' taken
    'OUTPUT h.txt MERGED m.bin DEPENDS m.bin'   'named in DEPENDS as a file made before the build, does not exist'
    "$declared_by_merge
pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge)"
    taken
    # A source file, or one outside both trees.
    "OUTPUT h.txt MERGED $source_bin"           taken
    'OUTPUT h.txt MERGED /no/such/folder/m.bin' 'MERGED /no/such/folder/m.bin does not exist, and nothing in the build says it makes it'
    $'# in-source\npagetop_add_header_page(OUTPUT h.txt MERGED source.bin)'
    taken

    # An executable beside a file outside the build tree, which may be a
    # source or its step's output: which, the call must say.
    "$fw
pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin DEPENDS fw)"
    'is outside the build tree, and DEPENDS names the executable or library fw'
    "$fw
pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin DEPENDS fw $source_bin)"
    taken
    "$fw
add_custom_command(TARGET fw POST_BUILD COMMAND \${CMAKE_COMMAND} -E touch $outside_bin BYPRODUCTS $outside_bin)
pagetop_add_header_page(OUTPUT h.txt MERGED $outside_bin DEPENDS fw)"
    taken

    # A command of another folder: its target is named, not the file.
    "pagetop_add_header_page(OUTPUT h.txt MERGED other/m.bin)
$made_in_other"
    'is made by a command in'
    "pagetop_add_header_page(OUTPUT h.txt MERGED other/m.bin DEPENDS other/m.bin)
$made_in_other"
    'is made by a command in'
    "pagetop_add_header_page(OUTPUT h.txt MERGED other/m.bin DEPENDS merge)
$made_in_other"
    taken

    # No pagetop to run.
    $'# no pagetop\npagetop_add_header_page(OUTPUT h.txt MERGED ${CMAKE_SOURCE_DIR}/source.bin)'
    'there is no pagetop::pagetop-file to run'

    # Names that are neither targets nor files.
    'OUTPUT h.txt MERGED made-before.bin DEPENDS made-before.bin no-such-target' 'DEPENDS no-such-target is neither a target nor a file'

    # Odd names: brackets, and a ';' in the project's folder.
    'OUTPUT h]]x.txt MERGED ${CMAKE_SOURCE_DIR}/source]]x.bin' taken
    'OUTPUT h]=]x.txt MERGED ${CMAKE_SOURCE_DIR}/source]=]x.bin DEPENDS ${CMAKE_SOURCE_DIR}/source]=]x.bin extra.txt' taken
    "# folder ;x
pagetop_add_header_page(OUTPUT h.txt MERGED other/m.bin)
$made_in_other"
    'is made by a command in'
    "# folder ;x
pagetop_add_header_page(OUTPUT h.txt MERGED other/m.bin DEPENDS merge)
$made_in_other"
    taken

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
        'OUTPUT h.txt MERGED $<CONFIG>/m.bin'   'MERGED $<CONFIG>/m.bin holds a generator expression, so name its maker in DEPENDS'
        # Named itself, it is still a file CMake cannot look at.
        'OUTPUT h.txt MERGED $<CONFIG>/m.bin DEPENDS $<CONFIG>/m.bin' 'holds a generator expression, so name its maker in DEPENDS'
        "$declared_by_merge
pagetop_add_header_page(OUTPUT h.txt MERGED \$<CONFIG>/m.bin DEPENDS merge)"
        taken
    )
fi
# A call that a deferred call of the project's own makes, after the check of
# the calls before it: checked all the same.
if at_least 3.20; then
    cases+=(
        "pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)
cmake_language(DEFER CALL pagetop_add_header_page OUTPUT i.txt MERGED m.bin)"
        'is a file of the build tree, but nothing in the build says it makes it'
    )
fi
# A maker defined after the call: CMake before 3.20 checks a call where it
# stands, later ones once every folder is read.
late=taken
at_least 3.20 || late='DEPENDS merge is neither a target nor a file (CMake 3.1'
cases+=(
    "pagetop_add_header_page(OUTPUT h.txt MERGED m.bin DEPENDS merge)
$declared_by_merge"
    "$late"
)
# The caller's policies are not the function's. CMake 4 takes no version
# before 3.5.
at_least 4.0 || cases+=("# minimum 3.2
pagetop_add_header_page(OUTPUT h.txt MERGED $source_bin)" taken)
# Every keyword of add_custom_command, which must not pass for a target or
# a file in DEPENDS.
for keyword in APPEND ARGS BYPRODUCTS CODEGEN COMMAND COMMAND_EXPAND_LISTS COMMENT DEPENDS_EXPLICIT_ONLY \
    DEPFILE IMPLICIT_DEPENDS JOB_POOL JOB_SERVER_AWARE MAIN_DEPENDENCY POST_BUILD PRE_BUILD PRE_LINK \
    TARGET USES_TERMINAL VERBATIM WORKING_DIRECTORY; do
    cases+=("OUTPUT h.txt MERGED m.bin DEPENDS merge $keyword x" "$keyword is not one of its keywords")
done

for ((k = 0; k < ${#cases[@]}; k += 2)); do
    call=${cases[k]} want=${cases[k + 1]}
    [[ $call == *'('* ]] || call="pagetop_add_header_page($call)"
    folder=project$k
    [[ $call != *'# folder '* ]] || folder+=$(sed -n 's/^# folder //p' <<<"$call")
    project=$tmp/$folder build=$tmp/project$k-build
    [[ $call != *'# in-source'* ]] || build=$project
    minimum=3.18
    [[ $call != *'# minimum '* ]] || minimum=$(sed -n 's/^# minimum //p' <<<"$call")
    mkdir -p "$project/other"
    for file in source.bin 'source]]x.bin' 'source]=]x.bin' extra.txt; do
        printf x >"$project/$file"
    done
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
        [[ $call != *'# in other/'* ]] || echo "add_subdirectory(other)"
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
