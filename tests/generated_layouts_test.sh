#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# Consumer projects made at random from a seed, each calling
# pagetop_add_header_page in a layout of its own: how and where the merged
# file is made, where the call stands and what it names in DEPENDS, odd
# characters in the paths, $<CONFIG>, a wrapper function, a deferred call,
# an old cmake_minimum_required, an in-source build. An oracle, the README's table,
# says whether the call is taken or refused, and how. A refused call must be
# refused at configure time with the message the table gives. A taken one
# is built, configured again, and its input edited (grown, shrunk,
# rewritten at the same size, touched; its merged file deleted): after
# every build the page is the header page of the merged file as it is
# then, and a build with nothing changed writes nothing.
#
# usage: generated_layouts_test.sh SEED COUNT [CMAKE [GENERATOR...]]
#   SEED, COUNT  the projects SEED:0 to SEED:COUNT-1; a project is the same
#                on every run of the same CMake and the same generators
#   CMAKE        the cmake that builds them (default: cmake on PATH)
#   GENERATOR    the generators drawn from (default: Unix Makefiles, and
#                Ninja and Ninja Multi-Config where ninja is installed)
# PAGETOP_LAYOUT=K makes project K alone and keeps its folder, to look into.
# PAGETOP_JOBS=N makes N projects at once.
# shellcheck disable=SC2154 # pick sets the layout's variables, with printf -v
# shellcheck disable=SC2016 # CMake's variables, for CMake to expand
set -u
# shellcheck source=tests/common.sh
. "$(dirname "$0")/common.sh"
source=$(cd "$(dirname "$0")/.." && pwd)
seed=$1 count=$2 cmake=${3:-cmake}
shift $(($# < 3 ? $# : 3))
generators=("$@")
if [ ${#generators[@]} -eq 0 ]; then
    generators=("Unix Makefiles")
    ! command -v ninja >/dev/null || generators+=(Ninja "Ninja Multi-Config")
fi
version=$("$cmake" --version | sed -n '1s/^cmake version \([0-9]*\.[0-9]*\).*/\1/p')
command -v cc >/dev/null || skip "needs cc, for the projects whose merged file an executable makes"

# at_least VERSION: whether the CMake under test is VERSION or newer.
at_least() {
    [ "$(printf '%s\n' "$1" "$version" | sort -V | head -n 1)" = "$1" ]
}

# What each kind of refusal says, as the README's table gives it.
declare -A refusal=(
    [generator-expression]="holds a generator expression, so name its maker in DEPENDS"
    [made-elsewhere]="is made by a command in"
    [byproducts]="does not list MERGED"
    [undeclared]="nothing in the build says it makes"
    [outside]="is outside the build tree, and DEPENDS names the executable or library"
    [missing]="does not exist, and nothing in the build says it makes it"
    [not-a-target]="is neither a target nor a file"
)

# pagetop, built once: the projects run it, find it installed, or build it
# from the source.
{
    "$cmake" -S "$source" -B "$tmp/pagetop" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
        "$cmake" --build "$tmp/pagetop" &&
        "$cmake" --install "$tmp/pagetop" --prefix "$tmp/install"
} >"$tmp/log" 2>&1 || stop "could not build pagetop"
rm -f "$tmp/log"
tool=$tmp/install/bin/pagetop
work=$tmp

# The generator: a linear congruential one, the same in every bash.
# draw N: sets $drawn to a number from 0 to N-1.
draw() {
    rng=$(((rng * 1103515245 + 12345) & 0x7fffffff))
    drawn=$(((rng >> 16) % $1))
}
# pick VAR CHOICE...: sets VAR to one of the choices.
pick() {
    local var=$1
    shift
    draw $#
    printf -v "$var" '%s' "${@:drawn+1:1}"
}
# chance PERCENT: true PERCENT times in a hundred.
chance() {
    draw 100
    [ "$drawn" -lt "$1" ]
}

# relative FROM TO: the path of folder TO, one of . a b, from folder FROM.
relative() {
    if [ "$1" = "$2" ]; then
        echo .
    elif [ "$1" = . ]; then
        echo "$2"
    elif [ "$2" = . ]; then
        echo ..
    else
        echo "../$2"
    fi
}

# layout K: draws project K's layout into the variables below, and what
# the oracle expects of it into $expect: "taken" or a kind of refusal.
layout() {
    rng=$(((seed * 7919 + $1 * 104729 + 1) & 0x7fffffff))
    draw 2 # stir
    pick generator "${generators[@]}"
    local minimums=(3.10 3.18 "$version")
    at_least 4.0 || minimums+=(3.2)
    pick minimum "${minimums[@]}"
    pick way prebuilt prebuilt prebuilt package package source
    pick way_folder . deps
    pick kind command utility post-build-utility post-build-exe exe configure source outside
    byproducts=false
    case $kind in utility | post-build-*) ! chance 50 || byproducts=true ;; esac
    pick rule_folder . a b
    pick maker_folder . a b
    # The order in which the top folder takes in its own lines and the
    # folders a and b; where the maker and the rule share a folder, which
    # comes first.
    pick order ". a b" ". b a" "a . b" "a b ." "b . a" "b a ."
    pick maker_first true false
    # Odd characters where CMake itself copes with them. It takes ']]' in no
    # folder, nor in a file that a custom command of the build declares.
    # It takes no ';' in a path it lists, such as a source file's; and
    # Ninja reads no apostrophe in the depfile of a C source.
    pick odd_name "" " x" "'s" "]]"
    pick odd_output "" " y" "'t" "]]"
    pick odd_source "" " s" "'u" ";v"
    pick odd_build "" " b" "'w"
    if [ "$kind" = command ] || [ "$kind" = configure ] || $byproducts; then
        [ "$odd_name" != "]]" ] || odd_name=" x"
        [ "$odd_output" != "]]" ] || odd_output=" y"
    fi
    [ "$kind" != source ] || [ "$odd_source" != ";v" ] || odd_source=" s"
    in_source=false
    [ "$odd_source" = ";v" ] || ! chance 10 || in_source=true
    # A wrapper hands on its arguments through a CMake list, which ']]'
    # does not survive.
    wrapper=false
    ! chance 30 || wrapper=true
    if $wrapper; then
        [ "$odd_name" != "]]" ] || odd_name=" x"
        [ "$odd_output" != "]]" ] || odd_output=" y"
    fi
    # The call made from a deferred call of the project's own (CMake 3.20).
    deferred_call=false
    ! at_least 3.20 || ! chance 15 || deferred_call=true
    pick jobs 1 2
    # How the call names MERGED: relative to its folder, absolute, or
    # through a generator expression (CMake 3.24).
    pick naming relative absolute
    case $kind in
    post-build-exe | exe) ! at_least 3.24 || ! chance 40 || naming=genex ;;
    source | outside) naming=absolute ;;
    esac
    # Under a multi-config generator, an executable's file has a folder per
    # configuration, which only a generator expression names.
    if [ "$kind" = exe ] && [ "$generator" = "Ninja Multi-Config" ] && [ "$naming" != genex ]; then
        if at_least 3.24; then naming=genex; else kind=post-build-exe; fi
    fi
    # Under a multi-config generator, each configuration's executable writes
    # a merged file of its own, which only a generator expression names: one
    # file for them all would hold whichever was built last, beside a page
    # per configuration, and as a byproduct would be made by both.
    if [ "$generator" = "Ninja Multi-Config" ] && [ "$kind" = post-build-exe ]; then
        if at_least 3.24; then naming=genex; else byproducts=false; fi
    fi
    per_config_output=false
    if at_least 3.24 && { [ "$naming" = genex ] || chance 20; }; then per_config_output=true; fi
    # A multi-config build of pagetop itself has a pagetop per
    # configuration, and so a page per configuration.
    if [ "$generator" = "Ninja Multi-Config" ] && [ "$way" = source ]; then
        if at_least 3.24; then per_config_output=true; else way=prebuilt; fi
    fi
    # DEPENDS: the maker, the merged file, targets that do not make it, and
    # a file besides.
    local has_maker=true
    case $kind in configure | source | outside) has_maker=false ;; esac
    # An executable or library in DEPENDS is taken for the maker: the
    # table has it name the real one, and none for a file made before the
    # build.
    if $has_maker; then
        pick depends none maker maker maker "maker merged" merged unrelated-utility "maker unrelated-exe" "maker extra"
    elif [ "$kind" = configure ]; then
        pick depends none none merged unrelated-utility "merged unrelated-utility"
    else
        # An executable beside a file outside the build tree. In an
        # in-source build, every file is in the build tree, and the
        # executable is taken on trust for the maker.
        pick depends none none merged unrelated-utility "merged unrelated-utility" unrelated-exe "merged unrelated-exe"
        ! $in_source || [[ $depends != *unrelated-exe* ]] || depends=none
    fi
    uses_c=false
    case "$kind $depends" in *exe*) uses_c=true ;; esac
    if $uses_c && [[ $generator == Ninja* ]] && [ "$odd_source" = "'u" ]; then odd_source=" s"; fi
    # A generator expression names the merged file per configuration, or
    # by the executable's folder, which CMake takes in no BYPRODUCTS.
    genex_form=config
    $byproducts || [ "$kind" != post-build-exe ] || pick genex_form config target-folder

    # The oracle. "late": the maker stands after the call, which CMake
    # before 3.20 checks where it stands.
    local late=false
    if [ "$maker_folder" = "$rule_folder" ]; then
        $maker_first || late=true
    elif [[ $order == *"$rule_folder"*"$maker_folder"* ]]; then
        late=true
    fi
    local deferred=true
    at_least 3.20 || deferred=false
    local declared=false in_build=true exists=false
    case $kind in
    command) declared=true ;;
    utility | post-build-*) declared=$byproducts ;;
    configure) exists=true ;;
    source | outside) in_build=false exists=true ;;
    esac
    ! $in_source || in_build=false
    if ! $deferred && $late; then
        declared=false
        [ "$kind" != configure ] || exists=false
    fi
    local file_maker=false utility_maker=false named_merged=false
    case " $depends " in *" maker "*)
        case $kind in post-build-exe | exe) file_maker=true ;; *) utility_maker=true ;; esac ;;
    esac
    case " $depends " in *" unrelated-exe "*) file_maker=true ;; esac
    case " $depends " in *" unrelated-utility "*) utility_maker=true ;; esac
    case " $depends " in *" merged "*) named_merged=true ;; esac
    if ! $deferred && $late && [[ " $depends " == *" maker "* ]]; then
        expect=not-a-target
    elif [ "$naming" = genex ]; then
        # Nothing checks a generator expression but for its maker: one that
        # is not the real one may fail the build, but must not pass it with
        # a wrong page.
        if ! $file_maker && ! $utility_maker; then
            expect=generator-expression
        elif [[ " $depends " == *" maker "* ]] || $declared; then
            expect=taken
        else
            expect=unchecked
        fi
    elif $declared; then
        if [ "$maker_folder" = "$rule_folder" ] || [[ " $depends " == *" maker "* ]]; then
            expect=taken
        else
            expect=made-elsewhere
        fi
    elif $utility_maker && ! $named_merged; then
        expect=byproducts
    elif $file_maker && ! $in_build && ! $in_source && ! $named_merged; then
        expect=outside
    elif $file_maker; then
        expect=taken
    elif $named_merged; then
        if $exists; then expect=taken; else expect=missing; fi
    elif $in_build; then
        expect=undeclared
    elif $exists; then
        expect=taken
    else
        expect=missing
    fi
    # CMake copes with a ';' in the source folder only as far as the
    # configure step: no build goes without its files made again.
    if [ "$odd_source" = ";v" ] && [[ $expect == taken || $expect == unchecked ]]; then odd_source=" s"; fi
}

# describe: one line on the layout.
describe() {
    printf '%s, %s, min %s, pagetop by %s in %s, merged by %s in %s%s, rule in %s%s, folders %s, MERGED %s, DEPENDS %s%s%s, names [%s] [%s] [%s] [%s]: expect %s' \
        "$generator" "$version" "$minimum" "$way" "$way_folder" "$kind" "$maker_folder" \
        "$($byproducts && echo ' with BYPRODUCTS')" "$rule_folder" "$($maker_first || echo ' before it')" "$order" \
        "$naming" "$depends" "$($wrapper && echo ', wrapper')$($deferred_call && echo ', deferred')" "$($in_source && echo ', in-source')" \
        "$odd_name" "$odd_output" "$odd_source" "$odd_build" "$expect"
}

# quote TEXT: TEXT as a quoted CMake argument.
quote() {
    printf '"%s"' "$1"
}

# write_project DIR: writes the layout's project into DIR, its input into
# $input, and sets $merged_path to the file the test edits.
write_project() {
    local src=$1 folder
    mkdir -p "$src/a" "$src/b" "$src/deps"
    local languages=NONE
    ! $uses_c || languages=C
    local name="merged$odd_name.bin" output="pages$odd_output/header$odd_output.txt"
    ! $per_config_output || output="pages$odd_output/\$<CONFIG>/header$odd_output.txt"
    local maker_dir="\${CMAKE_BINARY_DIR}/$maker_folder"
    [ "$maker_folder" != . ] || maker_dir="\${CMAKE_BINARY_DIR}"
    # How the call names MERGED, and the file as CMake's probe names it.
    local merged probe_merged
    case $kind in
    source) merged="\${CMAKE_SOURCE_DIR}/$name" ;;
    outside) merged="$root/outside/$name" ;;
    exe)
        if [ "$naming" = genex ]; then merged="\$<TARGET_FILE:fw>"; else merged="$maker_dir/fw"; fi
        ;;
    *)
        if [ "$naming" = genex ] && [ "$genex_form" = target-folder ]; then
            merged="\$<TARGET_FILE_DIR:fw>/$name"
        elif [ "$naming" = genex ]; then
            name="\$<CONFIG>/$name"
            merged="$maker_dir/$name"
        elif [ "$naming" = absolute ]; then
            merged="$maker_dir/$name"
        else
            merged=$(relative "$rule_folder" "$maker_folder")/$name
        fi
        ;;
    esac
    probe_merged=$merged
    case $probe_merged in /* | '${'* | '$<'*) ;; *) probe_merged="\${CMAKE_CURRENT_BINARY_DIR}/$merged" ;; esac
    case $kind in
    source) merged_path=$src/$name ;;
    outside) merged_path=$root/outside/$name ;;
    *) merged_path=$input ;;
    esac
    mkdir -p "$root/outside"
    head -c 100 /dev/urandom >"$input"
    [ "$kind" != source ] || cp "$input" "$src/$name"
    [ "$kind" != outside ] || cp "$input" "$root/outside/$name"

    # The maker's lines, in the maker's folder.
    local maker_lines="" maker_target=maker
    case $kind in *exe) maker_target=fw ;; esac
    local write
    write="\${CMAKE_COMMAND} -E copy_if_different $(quote "$input") $(quote "$name")"
    local byproduct=""
    ! $byproducts || byproduct="BYPRODUCTS $(quote "$name")"
    case $kind in
    command)
        maker_lines="add_custom_command(OUTPUT $(quote "$name") COMMAND $write DEPENDS $(quote "$input") VERBATIM)
add_custom_target(maker DEPENDS $(quote "$name"))"
        ;;
    utility)
        maker_lines="add_custom_target(maker COMMAND $write $byproduct VERBATIM)"
        ;;
    post-build-utility)
        maker_lines="add_custom_target(maker)
add_custom_command(TARGET maker POST_BUILD COMMAND $write $byproduct VERBATIM)"
        ;;
    post-build-exe | exe)
        printf '__asm__(".section .rodata\\n.incbin \\"%s\\"\\n.previous");\nint main(void) { return 0; }\n' \
            "$input" >"$src/$maker_folder/main.c"
        maker_lines="add_executable(fw main.c)
set_source_files_properties(main.c PROPERTIES OBJECT_DEPENDS $(quote "$input"))"
        if [ "$kind" = post-build-exe ]; then
            local to
            to=$(quote "$name")
            [ "$genex_form $naming" != "target-folder genex" ] || to=$(quote "\$<TARGET_FILE_DIR:fw>/$name")
            [ -z "$byproduct" ] || byproduct="BYPRODUCTS $to"
            maker_lines+="
add_custom_command(TARGET fw POST_BUILD COMMAND \${CMAKE_COMMAND} -E copy \$<TARGET_FILE:fw> $to $byproduct VERBATIM)"
        fi
        ;;
    configure)
        maker_lines="configure_file($(quote "$input") $(quote "$name") COPYONLY)"
        ;;
    esac

    # The call, and the target that builds the page.
    local named=() word
    for word in $depends; do
        case $word in
        maker) named+=("$maker_target") ;;
        merged) named+=("$(quote "$merged")") ;;
        unrelated-utility) named+=(unrelated_utility) ;;
        unrelated-exe) named+=(unrelated_exe) ;;
        extra) named+=(extra.txt) && echo extra >"$src/$rule_folder/extra.txt" ;;
        esac
    done
    local call=pagetop_add_header_page
    ! $wrapper || call=firmware_header_page
    local arguments
    arguments="OUTPUT $(quote "$output") MERGED $(quote "$merged")${named[*]:+ DEPENDS ${named[*]}}"
    local rule_lines
    if $deferred_call; then
        rule_lines="cmake_language(DEFER CALL $call $arguments)"
    else
        rule_lines="$call($arguments)"
    fi
    rule_lines+="
add_custom_target(page ALL DEPENDS $(quote "$output"))
file(GENERATE OUTPUT \"\${CMAKE_BINARY_DIR}/probe-\$<CONFIG>.txt\" CONTENT $(quote "\${CMAKE_CURRENT_BINARY_DIR}/$output
$probe_merged
"))"
    # The caller's variables and policies stay as they were, whatever the
    # call's own names are; a wrapper's parsed arguments do not reach it.
    rule_lines="set(arg_DEPENDS stray.bin)
set(arg_OUTPUT stray.txt)
snapshot(before)
$rule_lines
snapshot(after)
if(NOT before STREQUAL after)
    message(FATAL_ERROR \"the call changed the caller's variables or policies\")
endif()"

    # Each folder's lines: the maker's and the rule's, in the drawn order.
    for folder in . a b; do
        local lines=""
        if [ "$folder" = "$maker_folder" ] && [ -n "$maker_lines" ] && $maker_first; then lines+="$maker_lines"$'\n'; fi
        [ "$folder" != "$rule_folder" ] || lines+="$rule_lines"$'\n'
        if [ "$folder" = "$maker_folder" ] && [ -n "$maker_lines" ] && ! $maker_first; then lines+="$maker_lines"$'\n'; fi
        printf '%s' "$lines" >"$src/$folder/lines.cmake"
    done

    local take
    case $way in
    prebuilt) take="add_subdirectory($(quote "$source") pagetop)" ;;
    package) take="find_package(pagetop 1.0 CONFIG REQUIRED)" ;;
    source) take="add_subdirectory($(quote "$source") pagetop)" ;;
    esac
    echo "$take" >"$src/deps/CMakeLists.txt"
    [ "$way_folder" = . ] || take="add_subdirectory(deps)"
    {
        echo "cmake_minimum_required(VERSION $minimum)"
        echo "project(generated LANGUAGES $languages)"
        echo "$take"
        cat <<'END'
# snapshot(VAR): every variable and a few policies, as text.
macro(snapshot var)
    get_cmake_property(snapshot_names VARIABLES)
    set(${var} "")
    foreach(snapshot_name IN LISTS snapshot_names)
        if(NOT snapshot_name MATCHES "^(snapshot_|before$|after$)")
            string(APPEND ${var} "${snapshot_name}=${${snapshot_name}}\n")
        endif()
    endforeach()
    foreach(snapshot_policy CMP0057 CMP0116 CMP0118)
        if(POLICY ${snapshot_policy})
            cmake_policy(GET ${snapshot_policy} snapshot_setting)
            string(APPEND ${var} "${snapshot_policy}=${snapshot_setting}\n")
        endif()
    endforeach()
endmacro()
# A project's own wrapper, as SDKs write them.
function(firmware_header_page)
    cmake_parse_arguments(arg "" "OUTPUT;MERGED" "DEPENDS" ${ARGN})
    set(depends "")
    if(arg_DEPENDS)
        set(depends DEPENDS ${arg_DEPENDS})
    endif()
    pagetop_add_header_page(OUTPUT "${arg_OUTPUT}" MERGED "${arg_MERGED}" ${depends})
endfunction()
END
        # Targets that make nothing the page reads, in a folder of their own.
        mkdir -p "$src/unrelated"
        if $uses_c; then
            echo 'int main(void) { return 0; }' >"$src/unrelated/unrelated.c"
            echo "add_executable(unrelated_exe unrelated.c)" >>"$src/unrelated/CMakeLists.txt"
        fi
        echo "add_custom_target(unrelated_utility COMMAND \${CMAKE_COMMAND} -E echo unrelated VERBATIM)" \
            >>"$src/unrelated/CMakeLists.txt"
        echo "add_subdirectory(unrelated)"
        for folder in $order; do
            if [ "$folder" = . ]; then
                echo "include(lines.cmake)"
            else
                echo "add_subdirectory($folder)"
                echo "include(lines.cmake)" >"$src/$folder/CMakeLists.txt"
            fi
        done
    } >"$src/CMakeLists.txt"
}

# build CONFIG: builds the project, in CONFIG for a multi-config generator.
build() {
    "$cmake" --build "$build" --config "$1" --parallel "$jobs" >"$tmp/log" 2>&1
}

# check_pages CONFIG: every page of CONFIG is the header page of its merged
# file as it is now.
check_pages() {
    local page merged
    {
        read -r page
        read -r merged
    } <"$build/probe-$1.txt"
    [ -e "$merged" ] || {
        failed build "$1: no merged file $merged"
        return
    }
    is_page "$page" "$(wc -c <"$merged")" ||
        failed wrong-page "$1: $page says $(head -c 10 "$page" 2>/dev/null || echo nothing) for $(wc -c <"$merged") bytes"
}

# failed KIND DETAIL: the project failed a check of KIND.
# A call the table cannot check (expect "unchecked") may fail its build or
# write its page again: that is counted, not failed. A wrong page is not.
failed() {
    if [ "$expect" = unchecked ] && [ "$1" != wrong-page ]; then
        results+=("unchecked:$1")
    else
        results+=("$1")
        fail "$(describe): $1: $2"
    fi
}

# edit HOW: changes the file the build takes in, HOW: grow, shrink, same
# (other bytes, same size) or touch.
edit() {
    wait_past "$tmp/log" # newer than all the last build wrote, its log last
    case $1 in
    grow) draw 3000 && head -c $((drawn + 1)) /dev/urandom >>"$merged_path" ;;
    shrink) truncate -s $(($(wc -c <"$merged_path") / 2)) "$merged_path" ;;
    same) head -c "$(wc -c <"$merged_path")" /dev/urandom >"$tmp/same" && cat "$tmp/same" >"$merged_path" ;;
    touch) touch "$merged_path" ;;
    esac
}

# project K: makes, configures and builds project K, and records in
# $results what became of it.
project() {
    local k=$1 config configs
    layout "$k"
    context="project $seed:$k"
    root=$work/project$k
    # The project's own log and time marker, apart from the others'.
    tmp=$root/tmp
    mkdir -p "$tmp"
    input=$root/input/in.bin
    local src=$root/src$odd_source
    build=$root/build$odd_build
    ! $in_source || build=$src
    mkdir -p "$root/input"
    write_project "$src"
    configs=(Release)
    [ "$generator" != "Ninja Multi-Config" ] || configs=(Release Debug)
    local args=(-G "$generator" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_PREFIX_PATH=$work/install")
    [ "$way" != prebuilt ] || args+=("-DPAGETOP_HOST_EXECUTABLE=$tool")
    [ "$generator" != "Ninja Multi-Config" ] || args+=("-DCMAKE_CONFIGURATION_TYPES=Release;Debug")
    results=()
    if ! "$cmake" -S "$src" -B "$build" "${args[@]}" >"$tmp/log" 2>&1; then
        local refused=false
        ! grep -q '^  pagetop_add_header_page' "$tmp/log" || refused=true
        if [ "$expect" = unchecked ] && $refused; then
            results+=("unchecked:refused")
        elif [ "$expect" = taken ] || [ "$expect" = unchecked ]; then
            if $refused; then
                failed refused "refused a call the table takes"
            else
                failed configure "the configure step failed"
            fi
        elif $refused && tr -s ' \n' '  ' <"$tmp/log" | grep -qF "${refusal[$expect]}"; then
            results+=("refused:$expect")
        else
            failed wrong-refusal "the configure step does not say '${refusal[$expect]}'"
        fi
        return
    fi
    if [ "$expect" = unchecked ]; then
        results+=("unchecked:taken")
    elif [ "$expect" != taken ]; then
        failed taken "took a call the table refuses ($expect)"
    else
        results+=(taken)
    fi
    # Built, configured again as CMake does when a CMakeLists.txt changes,
    # and built after each edit. Where the build makes the merged file, it
    # is also deleted, with an edit that has the build make it again.
    local how steps=(first reconfigure grow shrink same touch)
    case $kind in configure | source | outside) ;; *) steps+=(delete) ;; esac
    for how in "${steps[@]}"; do
        case $how in
        first) ;;
        reconfigure)
            "$cmake" -S "$src" -B "$build" "${args[@]}" >"$tmp/log" 2>&1 ||
                failed configure "configured again, the call is refused"
            ;;
        delete)
            for config in "${configs[@]}"; do
                rm -f "$(sed -n 2p "$build/probe-$config.txt")"
            done
            edit grow
            ;;
        *) edit "$how" ;;
        esac
        for config in "${configs[@]}"; do
            if ! build "$config"; then
                failed build "$config, after $how: the build failed"
                return
            fi
            check_pages "$config"
            # The step names the merged file as a path, on every CMake.
            ! grep 'Writing the header page of.*\$<' "$tmp/log" ||
                failed log "$config, after $how: the log names the merged file by an expression"
        done
        # Nothing changed: nothing written, whichever configuration.
        mark_time
        for config in "${configs[@]}"; do
            build "$config" || failed build "$config, after $how: the second build failed"
        done
        local written
        written=$(written_since "$build")
        [ -z "$written" ] || failed rewritten "after $how, a build with nothing changed wrote: $written"
    done
}

if [ -n "${PAGETOP_LAYOUT:-}" ]; then
    trap - EXIT
    project "$PAGETOP_LAYOUT"
    tmp=$work
    describe
    echo
    echo "results: ${results[*]}; in $root"
    finish
fi

# Each project in a process of its own, PAGETOP_JOBS at once, each writing
# its results to a file; the totals at the end.
run_one() {
    project "$1" >"$work/out$1" 2>&1
    echo "${results[*]}" >"$work/results$1"
    rm -rf "$root"
}
started=$SECONDS
for ((k = 0; k < count; k++)); do
    run_one "$k" &
    while [ "$(jobs -rp | wc -l)" -ge "${PAGETOP_JOBS:-1}" ]; do wait -n; done
done
wait
declare -A totals=()
for ((k = 0; k < count; k++)); do
    cat "$work/out$k"
    read -r -a results <"$work/results$k"
    for result in "${results[@]}"; do
        totals[$result]=$((${totals[$result]:-0} + 1))
    done
done
echo "$count projects of seed $seed, CMake $version, in $((SECONDS - started)) s:"
for result in "${!totals[@]}"; do
    printf '  %-28s %d\n' "$result" "${totals[$result]}"
done | sort
failures=$(cat "$work"/out* | grep -c '^FAIL' || true)
finish
