#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# Consumer projects made at random from a seed, each calling
# pagetop_add_header_page in a layout of its own, judged by what its builds
# do, never by a second account of what the call should be. The layouts:
# who makes the merged file (a custom command, run by a target of its
# folder or by none; a custom target, with or without BYPRODUCTS, or its
# POST_BUILD step; an executable's or a static library's POST_BUILD step,
# with or without BYPRODUCTS; the executable or library itself;
# configure_file, file(WRITE), file(GENERATE); a source; a file outside the
# build tree; an imported target's file), where it and the call stand (any
# folder; a folder added twice, each copy with its own), what DEPENDS names
# (the maker, MERGED however spelt, custom targets, executables and
# libraries that make nothing it reads, imported targets global or not,
# files, a command's output, a name that is nothing), odd
# characters where a plain add_custom_command takes them, generator
# expressions, names that if() reads as false, a wrapper function, a
# deferred call, a second call writing the same OUTPUT, old and new
# cmake_minimum_required, an in-source build.
#
# A refused call's message is followed as a user would: the half of its
# advice that fits the layout, in the folder the message names, until the
# call is taken; advice that cannot be followed, or that, followed, does not
# build right, fails. Which calls are refused is call_test's business. A
# taken call is built, configured again (or with DEPENDS edited, in the same
# build folder), and built after each edit of its input (grown, shrunk,
# rewritten at the same size, touched; the merged file deleted where the
# build makes it): after every build every page is the header page of its
# merged file as it is then, and a second build writes nothing. The page
# rules run a pagetop-file that notes its runs, where the project does not
# build its own, which measures whether the rule ran on a build with
# nothing changed; it must not where MERGED is a source, a file outside the
# build tree, a target's file or a file CMake writes that DEPENDS names,
# and DEPENDS names nothing the build makes, as the README says.
#
# usage: generated_layouts_test.sh SEED COUNT [CMAKE [GENERATOR...]]
#   SEED, COUNT  the projects SEED:0 to SEED:COUNT-1; a project is the same
#                on every run of the same CMake and the same generators
#   CMAKE        the cmake that builds them (default: cmake on PATH)
#   GENERATOR    the generators drawn from (default: Unix Makefiles, and
#                Ninja and Ninja Multi-Config where ninja is installed)
# PAGETOP_LAYOUT=K makes project K alone, prints its layout and keeps its
# folder, to look into. PAGETOP_JOBS=N makes N projects at once.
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
command -v cc >/dev/null || skip "needs cc, for the projects whose merged file an executable or a library makes"

# at_least VERSION: whether the CMake under test is VERSION or newer.
at_least() {
    [ "$(printf '%s\n' "$1" "$version" | sort -V | head -n 1)" = "$1" ]
}

# pagetop, built once and installed. The projects take it from the source,
# or take an install whose pagetop-file notes each run in $PAGETOP_RUNS
# before it runs the real one.
{
    "$cmake" -S "$source" -B "$tmp/pagetop" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
        "$cmake" --build "$tmp/pagetop" &&
        "$cmake" --install "$tmp/pagetop" --prefix "$tmp/install"
} >"$tmp/log" 2>&1 || stop "could not build pagetop"
rm -f "$tmp/log"
noting=$tmp/install/bin/pagetop-file
mv "$noting" "$noting.real"
cat >"$noting" <<'END'
#!/bin/sh
echo "$*" >>"${PAGETOP_RUNS:-/dev/null}"
exec "$0.real" "$@"
END
chmod +x "$noting"
# The version a consumer asks find_package for: this one's major.
major=$(cut -d . -f 1 "$source/VERSION")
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

# names WORD: whether the layout's DEPENDS holds WORD.
names() {
    [[ " $depends " == *" $1 "* ]]
}
# add_name WORD, drop_name WORD: adds WORD to the layout's DEPENDS, or
# takes it out.
add_name() {
    names "$1" || depends="${depends:+$depends }$1"
}
drop_name() {
    local word kept=()
    for word in $depends; do
        [ "$word" = "$1" ] || kept+=("$word")
    done
    depends=${kept[*]}
}
# The words of DEPENDS that name a target the build makes.
build_targets="maker runner helper sibling unrelated-utility unrelated-exe unrelated-lib"
# names_built: whether DEPENDS names a target the build makes.
names_built() {
    local word
    for word in $build_targets; do
        ! names "$word" || return 0
    done
    return 1
}

# Facts of the layout that the drawing keeps to, and that the advice is
# applied by.
# has_maker: a target of the build makes the merged file (a command's
# where a target of the layout runs it).
has_maker() {
    case $kind in command) [ "$runner" = drawn ] ;; utility | post-build-* | exe | lib) ;; *) false ;; esac
}
# made_by_build: a step of the build writes the merged file.
made_by_build() {
    case $kind in command | utility | post-build-* | exe | lib) ;; *) false ;; esac
}
# trusted: the build makes the merged file, and no command declares it, or
# MERGED names it through an expression no call can look into, or it is
# outside the build tree, where it stands for a source: then only DEPENDS
# can say who makes it, and the README asks for its real maker, so no
# layout names other targets of the build in its place.
trusted() {
    made_by_build || return 1
    ! $made_outside || return 0
    case $kind/$genex_form in
    */target-file) false ;;
    */config | */target-folder | exe/* | lib/*) ;;
    command/*) false ;;
    *) ! $byproducts ;;
    esac
}
# late: the maker's lines come after the call's, where CMake before 3.20
# checks the call.
late() {
    if [ "$maker_folder" = "$rule_folder" ]; then
        ! $maker_first
    else
        [[ $order == *"$rule_folder"*"$maker_folder"* ]]
    fi
}

# layout K: draws project K's layout into the variables below.
layout() {
    rng=$(((seed * 7919 + $1 * 104729 + 1) & 0x7fffffff))
    draw 2 # stir
    pick generator "${generators[@]}"
    local minimums=(3.10 3.18 "$version")
    at_least 4.0 || minimums+=(3.2)
    pick minimum "${minimums[@]}"
    pick way prebuilt prebuilt package package source
    pick host_variable PAGETOP_HOST_EXECUTABLE PAGETOP_FILE_HOST_EXECUTABLE
    pick way_folder . deps
    pick kind command command utility post-build-utility post-build-exe post-build-lib exe lib \
        configure write generate source outside imported
    # MERGED as a target's file is an expression, from CMake 3.24.
    at_least 3.24 || [ "$kind" != imported ] || kind=outside
    # A command that no target runs; the maker's target, under a name of
    # its own, or one that if() reads as false.
    runner=drawn added_in="" added_file=""
    [ "$kind" != command ] || ! chance 30 || runner=none
    pick maker_name maker maker maker off N No IGNORE x-NOTFOUND
    local multi=false
    [ "$generator" != "Ninja Multi-Config" ] || multi=true
    # Under a multi-config generator, an executable's or library's file has
    # a folder per configuration, and each configuration's POST_BUILD step
    # writes a file of its own, which only a generator expression names:
    # one file for them all would hold whichever was built last, and as a
    # byproduct would be made by both.
    local per_config=false
    case $kind in exe | lib | post-build-exe | post-build-lib) per_config=$multi ;; esac
    genex_form=""
    case $kind in
    configure | write | source | outside) ;;
    imported) genex_form=target-file ;;
    *)
        if at_least 3.24 && { $per_config || chance 40; }; then
            case $kind in
            exe | lib) genex_form=target-file ;;
            post-build-exe | post-build-lib) pick genex_form config target-folder ;;
            *) genex_form=config ;;
            esac
        elif $per_config; then
            kind=post-build-${kind#post-build-}
        fi
        ;;
    esac
    # CMake takes the executable's folder in no BYPRODUCTS.
    byproducts=false
    case $kind/$genex_form in utility/* | post-build-*/ | post-build-*/config) ! chance 50 || byproducts=true ;; esac
    ! $per_config || [ -n "$genex_form" ] || byproducts=false
    # A step may write a file it declares outside the build tree: beside
    # the project, or in a folder whose name begins with the build
    # folder's, which no prefix test may take for the build tree. Sources
    # and outside files stand there too.
    pick outside_folder beside build-inputs
    made_outside=false
    ! $byproducts || ! chance 30 || made_outside=true
    imported_global=false
    ! chance 50 || imported_global=true
    pick location_kind source outside
    # A folder added twice, each copy with its maker, its call and its
    # page, and target names of its own, its files in its own folder; or
    # the maker and the call in any of three folders, in any order. Not
    # before CMake 3.20, which does not tell a copy from the first, as the
    # README says.
    twice=false
    case $kind in imported) ;; *) ! chance 12 || ! at_least 3.20 || twice=true ;; esac
    ! $twice || made_outside=false
    pick rule_folder . a b
    pick maker_folder . a b
    ! $twice || rule_folder=board maker_folder=board
    pick order ". a b" ". b a" "a . b" "a b ." "b . a" "b a ."
    pick board_at 0 1 2 3
    pick maker_first true true false
    # CMake before 3.20 checks a call where it stands, and the README asks
    # for the maker's lines before the call there: a maker it does not name
    # would not be seen.
    at_least 3.20 || ! late || unlate
    # Odd characters where plain CMake takes them: in a file a command
    # declares, or in OUTPUT, no '<', '>', '$<' or '#'; and no brackets,
    # which stop CMake splitting the list of a target's rules, nor in a
    # file CMake writes, whose list Make's check of the build system then
    # misreads at every build; nor in a folder of the build, nor through a
    # wrapper's list. A file that only a command's argument or DEPENDS
    # names takes them all, but '$<' beside an expression, or in a step:
    # Ninja drops a custom target's POST_BUILD step whose command holds a
    # '$', its build folder's too.
    local names=("" " x" "'s")
    case $kind in command | exe | lib | configure | write | generate) ;; *)
        $byproducts || names+=("]]" "[[")
        if ! $byproducts && [ -z "$genex_form" ]; then names+=(">" "a<b>" "#"); fi
        if ! $byproducts && [ -z "$genex_form" ] && [[ $kind != post-build-* ]]; then names+=("\$<x"); fi
        ;;
    esac
    pick odd_name "${names[@]}"
    pick odd_output "" " y" "'t" "\$t" "]]"
    pick odd_source "" " s" "'u" "<s>" "\$s"
    pick odd_build "" " b" "'w" "(w)"
    # In a build in its source folder, that folder takes only what a build
    # folder takes.
    in_source=false
    ! chance 10 || in_source=true
    [[ $in_source == false || $odd_source != *[\<\>\$]* ]] || odd_source=" s"
    wrapper=false
    ! chance 30 || wrapper=true
    if $wrapper; then
        [[ $odd_name != *[][]* ]] || odd_name=" x"
        [[ $odd_output != *[][]* ]] || odd_output=" y"
    fi
    # The call made from a deferred call of the project's own (CMake 3.20).
    deferred_call=false
    ! at_least 3.20 || ! chance 15 || deferred_call=true
    pick jobs 1 2
    # How the call names MERGED where no expression names it: relative to
    # its folder where the file is in the build tree, or absolute.
    naming=absolute
    case $kind in source | outside | imported) ;; *) $made_outside || pick naming relative absolute ;; esac
    per_config_output=false
    if at_least 3.24 && { [ -n "$genex_form" ] || chance 20; }; then per_config_output=true; fi
    # A multi-config build of pagetop itself has a pagetop per
    # configuration, and so a page per configuration.
    if $multi && [ "$way" = source ]; then
        if at_least 3.24; then per_config_output=true; else way=prebuilt; fi
    fi
    # A second call, in another folder, that writes the same OUTPUT.
    same_output=false other_renamed=false
    $twice || ! chance 10 || same_output=true
    other_folder=.
    [ "$rule_folder" != . ] || pick other_folder a b

    # DEPENDS: the maker, MERGED, other targets, imported targets, files;
    # for a trusted file, other targets of the build only beside its maker;
    # a target of the maker's folder that does not make the file, only
    # beside the one that does, which the README asks for (Make stops
    # without it).
    depends=""
    if has_maker && chance "$([ "$genex_form" = target-file ] && echo 50 || echo 70)"; then add_name maker; fi
    if ! trusted || names maker; then
        ! chance "$(made_by_build && echo 20 || echo 45)" || add_name merged
        ! chance 12 || add_name helper
        ! made_by_build || ! chance 10 || ! names maker || add_name sibling
        ! chance 12 || add_name unrelated-utility
        ! chance 12 || add_name unrelated-exe
        ! chance 8 || add_name unrelated-lib
    elif [ -z "$genex_form" ] && chance 25; then
        # MERGED alone, as add_custom_command's DEPENDS would name a step's
        # file, which does not exist before the first build.
        add_name merged
    fi
    ! chance 15 || add_name extra
    ! chance 10 || add_name made
    ! chance 12 || add_name imported-global
    ! chance 12 || add_name imported-local
    ! chance 4 || add_name nothing
    # MERGED in DEPENDS, spelt as in MERGED, absolute, relative to the
    # call's folder, with './', or through '../' and the folder's own name.
    pick spelling same absolute relative dot up
    [ -z "$genex_form" ] || spelling=same
    pick extra_name extra.txt "extra file.txt" "extra>1.txt"
    pick made_name made.txt "made file.txt"
    pick global_imported ext::tool ext::headers
    pick local_in rule top
    # DEPENDS edited before the second configure of the build folder.
    pick depends_edit none none add-merged add-merged drop-maker add-maker drop-merged add-target
    uses_c=false
    case $kind in exe | lib | post-build-exe | post-build-lib) uses_c=true ;; esac
    ! names unrelated-exe || uses_c=true
    ! names unrelated-lib || uses_c=true
    # Ninja reads no apostrophe, '<' or '>' in the depfile of a C source,
    # and builds it again at every build.
    if $uses_c && [[ $generator == Ninja* && $odd_source == *[\'\<\>]* ]]; then odd_source=" s"; fi
    # What became of it, as it goes.
    phase="" followed=""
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

# quote TEXT: TEXT as a quoted CMake argument.
quote() {
    printf '"%s"' "$1"
}

# put FILE: writes standard input into FILE, unless FILE holds it already,
# so that a project written again changes only what the layout changed.
put() {
    cat >"$1.new"
    if cmp -s "$1.new" "$1"; then rm "$1.new"; else mv "$1.new" "$1"; fi
}

# target WORD: the name of the target that the DEPENDS word WORD stands for.
target() {
    case $1 in
    maker)
        case $kind in
        command | utility | post-build-utility) echo "$maker_name$sfx" ;;
        imported) echo imp ;;
        *) echo "fw$sfx" ;;
        esac
        ;;
    helper | sibling | runner) echo "$1$sfx" ;;
    unrelated-*) echo "${1//-/_}" ;;
    esac
}

# write_inputs: the project's input, which the maker copies, and the files
# it reads as they are.
write_inputs() {
    mkdir -p "$root/input" "$src" "$outside_path"
    head -c 100 /dev/urandom >"$input"
    head -c 7 /dev/urandom >"$src/other.bin"
    case $kind in source | outside | imported)
        mkdir -p "$(dirname "$merged_path")"
        cp "$input" "$merged_path"
        ;;
    esac
}

# paths: the layout's folders and files, as this script names them:
# $src, $build, $input, $outside_path and $merged_path, the file the edits
# change; $sfx, what a copy of a folder added twice adds to its targets'
# names.
paths() {
    src=$root/src$odd_source
    build=$root/build$odd_build
    ! $in_source || build=$src
    input=$root/input/in.bin
    if [ "$outside_folder" = beside ]; then
        outside_cmake=$root/outside outside_path=$root/outside
    else
        outside_cmake='${CMAKE_BINARY_DIR}-inputs' outside_path=$build-inputs
    fi
    name="merged$odd_name.bin"
    merged_path=$input
    case $kind/$location_kind in
    source/* | imported/source) merged_path=$src/$name ;;
    outside/* | imported/outside) merged_path=$outside_path/$name ;;
    esac
    sfx=""
    ! $twice || sfx='${copy}'
}

# write_project: writes the layout's project into $src.
write_project() {
    local folder
    mkdir -p "$src/a" "$src/b" "$src/board" "$src/deps" "$src/unrelated" "$src/imp"
    local languages=NONE
    ! $uses_c || languages=C
    local output="pages$odd_output/header$odd_output.txt"
    ! $per_config_output || output="pages$odd_output/\$<CONFIG>/header$odd_output.txt"
    # The merged file's folder, as CMake and as this script name it.
    local folder_cmake='${CMAKE_BINARY_DIR}' folder_path=$build
    [ "$maker_folder" = . ] || folder_cmake+="/$maker_folder" folder_path+="/$maker_folder"
    ! $twice || folder_cmake='${CMAKE_CURRENT_BINARY_DIR}' folder_path=$build/b-a
    case $kind/$location_kind in
    source/* | imported/source) folder_cmake='${CMAKE_SOURCE_DIR}' folder_path=$src ;;
    outside/* | imported/outside) folder_cmake=$outside_cmake folder_path=$outside_path ;;
    esac
    ! $made_outside || folder_cmake=$outside_cmake folder_path=$outside_path
    local file=$name
    case $kind in exe) file="fw$sfx" ;; lib) file="libfw$sfx.a" ;; esac
    [ "$genex_form" != config ] || file="\$<CONFIG>/$name"
    # How the call names MERGED, and how DEPENDS names it.
    local merged spelt rule_path=$build
    [ "$rule_folder" = . ] || rule_path+="/$rule_folder"
    ! $twice || rule_path=$build/b-a
    case $kind/$genex_form in
    imported/*) merged='$<TARGET_FILE:imp>' ;;
    */target-file) merged="\$<TARGET_FILE:fw$sfx>" ;;
    */target-folder) merged="\$<TARGET_FILE_DIR:fw$sfx>/$name" ;;
    *)
        merged="$folder_cmake/$file"
        if [ "$naming" = relative ]; then
            merged="$(relative "$rule_folder" "$maker_folder")/$file"
            ! $twice || merged=$file
        fi
        ;;
    esac
    spelt=$merged
    if [ -z "$genex_form" ] && [ "$spelling" != same ] && ! $twice; then
        spelt=$(realpath -ms --relative-to="$rule_path" "$folder_path/$file")
        case $spelling in
        absolute) spelt=$folder_path/$file ;;
        dot) spelt=./$spelt ;;
        up) spelt=../$(basename "$rule_path")/$spelt ;;
        esac
    fi
    local probe_merged=$merged
    case $probe_merged in /* | '${'* | '$<TARGET_FILE'*) ;; *) probe_merged="\${CMAKE_CURRENT_BINARY_DIR}/$merged" ;; esac

    # The maker's lines, in the maker's folder.
    local maker_lines="" to=$file
    ! $made_outside || to="$outside_cmake/$file"
    [ "$genex_form" != target-folder ] || to="\$<TARGET_FILE_DIR:fw$sfx>/$name"
    local write byproduct="" target_name
    target_name=$(target maker)
    write="\${CMAKE_COMMAND} -E copy_if_different $(quote "$input") $(quote "$to")"
    ! $byproducts || byproduct="BYPRODUCTS $(quote "$to")"
    case $kind in
    command)
        maker_lines="add_custom_command(OUTPUT $(quote "$to") COMMAND $write DEPENDS $(quote "$input") VERBATIM)"
        # The target that runs it, where the layout has one.
        [ "$runner" != drawn ] || maker_lines+=$'\n'"add_custom_target($target_name DEPENDS $(quote "$to"))"
        ;;
    utility)
        maker_lines="add_custom_target($target_name COMMAND $write $byproduct VERBATIM)"
        ;;
    post-build-utility)
        maker_lines="add_custom_target($target_name)
add_custom_command(TARGET $target_name POST_BUILD COMMAND $write $byproduct VERBATIM)"
        ;;
    exe | lib | post-build-*)
        printf '__asm__(".section .rodata\\n.incbin \\"%s\\"\\n.previous");\nint main(void) { return 0; }\n' \
            "$input" | put "$src/$maker_folder/main.c"
        maker_lines="add_executable($target_name main.c)"
        case $kind in *lib) maker_lines="add_library($target_name STATIC main.c)" ;; esac
        maker_lines+="
set_source_files_properties(main.c PROPERTIES OBJECT_DEPENDS $(quote "$input"))"
        case $kind in post-build-*)
            maker_lines+="
add_custom_command(TARGET $target_name POST_BUILD COMMAND \${CMAKE_COMMAND} -E copy \$<TARGET_FILE:$target_name> $(quote "$to") $byproduct VERBATIM)"
            ;;
        esac
        ;;
    configure)
        maker_lines="configure_file($(quote "$input") $(quote "$to") COPYONLY)"
        ;;
    write | generate)
        # Text, which both take: the input's bytes in hexadecimal.
        local how="file(WRITE"
        [ "$kind" = write ] || how="file(GENERATE OUTPUT"
        maker_lines="file(READ $(quote "$input") merged_bytes HEX)
$how $(quote "$folder_cmake/$to") $([ "$kind" = write ] || echo CONTENT) \"\${merged_bytes}\")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS $(quote "$input"))"
        ;;
    esac
    if names sibling; then maker_lines+=$'\n'"add_custom_target($(target sibling))"; fi
    # A target added as a refusal said, for the file it names, or, in a
    # folder added twice, this copy's: beside the maker where it names the
    # maker's folder, else first in the folder it names.
    local runner_lines=""
    if [ -n "$added_in" ]; then
        runner_lines="add_custom_target($(target runner) DEPENDS $(quote "$(
            if [ -z "$added_file" ] || $twice; then echo "$to"; else echo "$added_file"; fi
        )"))"
        [ "$added_in" != "$maker_folder" ] || maker_lines+=$'\n'"$runner_lines"
    fi
    # The imported target whose file is MERGED: of the call's folder, or
    # global, of a folder of its own.
    local imp_lines=""
    if [ "$kind" = imported ]; then
        imp_lines="add_executable(imp IMPORTED$($imported_global && echo " GLOBAL"))
set_target_properties(imp PROPERTIES IMPORTED_LOCATION $(quote "$folder_cmake/$name"))"
    fi

    # The call, and the target that builds the page. A command's output
    # that DEPENDS names comes before the call, which is where CMake before
    # 3.20 looks for it.
    local named=() word rule_lines="" local_lines=""
    local local_imported="add_executable(ext::local IMPORTED)
set_target_properties(ext::local PROPERTIES IMPORTED_LOCATION \"\${CMAKE_COMMAND}\")"
    for word in $depends; do
        case $word in
        maker | runner | helper | sibling | unrelated-*) named+=("$(target "$word")") ;;
        merged) named+=("$(quote "$spelt")") ;;
        extra)
            named+=("$(quote "$extra_name")")
            echo extra | put "$src/$rule_folder/$extra_name"
            ;;
        made)
            named+=("$(quote "$made_name")")
            rule_lines+="add_custom_command(OUTPUT $(quote "$made_name") COMMAND \${CMAKE_COMMAND} -E touch $(quote "$made_name") VERBATIM)
"
            ;;
        imported-global) named+=("$global_imported") ;;
        imported-local) named+=(ext::local) ;;
        nothing) named+=(no_such_file) ;;
        esac
    done
    if names helper; then rule_lines+="add_custom_target($(target helper) COMMAND \${CMAKE_COMMAND} -E echo helper VERBATIM)
"; fi
    if names imported-local; then
        if [ "$local_in" = rule ]; then rule_lines="$local_imported
$rule_lines"; else local_lines=$local_imported; fi
    fi
    ! $imported_global && [ "$kind" = imported ] && rule_lines="$imp_lines
$rule_lines"
    local call=pagetop_add_header_page
    ! $wrapper || call=firmware_header_page
    local arguments
    arguments="OUTPUT $(quote "$output") MERGED $(quote "$merged")${named[*]:+ DEPENDS ${named[*]}}"
    if $deferred_call; then
        rule_lines+="cmake_language(DEFER CALL $call $arguments)"
    else
        rule_lines+="$call($arguments)"
    fi
    local page=$output
    case $page in /* | '${'*) ;; *) page="\${CMAKE_CURRENT_BINARY_DIR}/$output" ;; esac
    rule_lines+="
add_custom_target(page$sfx ALL DEPENDS $(quote "$output"))
file(GENERATE OUTPUT \"\${CMAKE_BINARY_DIR}/probes/main$sfx-\$<CONFIG>.txt\" CONTENT $(quote "$page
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

    # A second call, of another folder, that writes the same OUTPUT, as a
    # path from the top; or, once told, another.
    local other_lines="" other_output
    if $same_output; then
        other_output="\${CMAKE_BINARY_DIR}$([ "$rule_folder" = . ] || echo "/$rule_folder")/$output"
        ! $other_renamed || other_output="other-pages/header.txt"
        other_lines="pagetop_add_header_page(OUTPUT $(quote "$other_output") MERGED \"\${CMAKE_SOURCE_DIR}/other.bin\")
add_custom_target(other_page ALL DEPENDS $(quote "$other_output"))
file(GENERATE OUTPUT \"\${CMAKE_BINARY_DIR}/probes/other-\$<CONFIG>.txt\" CONTENT \"$(
            case $other_output in '${'*) echo "$other_output" ;; *) echo "\${CMAKE_CURRENT_BINARY_DIR}/$other_output" ;; esac
        )
\${CMAKE_SOURCE_DIR}/other.bin
\")"
    fi

    # Each folder's lines: the maker's and the rule's, in the drawn order.
    local lines
    for folder in . a b board; do
        lines=""
        [ "$folder" != board ] || lines='get_filename_component(copy "${CMAKE_CURRENT_BINARY_DIR}" NAME)
set(copy "-${copy}")
'
        [ "$folder" != "$added_in" ] || [ "$folder" = "$maker_folder" ] || lines+="$runner_lines"$'\n'
        if [ "$folder" = "$maker_folder" ] && [ -n "$maker_lines" ] && $maker_first; then lines+="$maker_lines"$'\n'; fi
        [ "$folder" != "$rule_folder" ] || lines+="$rule_lines"$'\n'
        if [ "$folder" = "$maker_folder" ] && [ -n "$maker_lines" ] && ! $maker_first; then lines+="$maker_lines"$'\n'; fi
        ! $same_output || [ "$folder" != "$other_folder" ] || lines+="$other_lines"$'\n'
        if [ "$folder" = . ]; then
            top_lines=$lines
        else
            printf '%s' "$lines" | put "$src/$folder/CMakeLists.txt"
        fi
    done

    local take
    case $way in
    prebuilt | source) take="add_subdirectory($(quote "$source") pagetop)" ;;
    package) take="find_package(pagetop $major.0 CONFIG REQUIRED)" ;;
    esac
    echo "$take" | put "$src/deps/CMakeLists.txt"
    [ "$way_folder" = . ] || take="add_subdirectory(deps)"
    {
        echo "# Imported targets, global, which make nothing here."
        echo 'add_executable(ext::tool IMPORTED GLOBAL)'
        echo 'set_target_properties(ext::tool PROPERTIES IMPORTED_LOCATION "${CMAKE_COMMAND}")'
        echo 'add_library(ext::headers INTERFACE IMPORTED GLOBAL)'
        ! $imported_global || [ "$kind" != imported ] || echo "$imp_lines"
    } | put "$src/imp/CMakeLists.txt"
    # Targets that make nothing the page reads, in a folder of their own.
    {
        if names unrelated-exe || names unrelated-lib; then
            echo 'int main(void) { return 0; }' | put "$src/unrelated/unrelated.c"
            echo "add_executable(unrelated_exe unrelated.c)"
            echo "add_library(unrelated_lib STATIC unrelated.c)"
        fi
        echo "add_custom_target(unrelated_utility COMMAND \${CMAKE_COMMAND} -E echo unrelated VERBATIM)"
    } | put "$src/unrelated/CMakeLists.txt"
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
    if(DEFINED arg_DEPENDS)
        set(depends DEPENDS ${arg_DEPENDS})
    endif()
    pagetop_add_header_page(OUTPUT "${arg_OUTPUT}" MERGED "${arg_MERGED}" ${depends})
endfunction()
END
        echo "$local_lines"
        echo "add_subdirectory(imp)"
        echo "add_subdirectory(unrelated)"
        local position=0
        for folder in $order ""; do
            if $twice && [ $((position++)) = "$board_at" ]; then
                echo "add_subdirectory(board b-a)"
                echo "add_subdirectory(board b-b)"
            fi
            case $folder in
            "") ;;
            .) printf '%s' "$top_lines" ;;
            *) echo "add_subdirectory($folder)" ;;
            esac
        done
    } | put "$src/CMakeLists.txt"
}

# read_refusal: what the last configure step's message asks for: sets
# $asks to its kind, $advice to its text, and $asked and $asked_file to
# what it names; false where the step failed with no message of
# pagetop_add_header_page's.
read_refusal() {
    grep -q 'pagetop_add_header_page\.cmake:[0-9]* (message)' "$tmp/log" || return 1
    # CMake wraps a message's lines at spaces.
    advice=$(tr -s ' \n' '  ' <"$tmp/log")
    asked="" asked_file=""
    case $advice in
    *" is made by a command of "*)
        asks=folder
        asked=${advice#* is made by a command of }
        asked=${asked%%: name in DEPENDS *}
        asked_file=${advice#*add_custom_target(<name> DEPENDS \"}
        asked_file=${asked_file%%\")*}
        ;;
    *" may be made by the build, but nothing says so"*) asks=maker ;;
    *" does not exist"*) asks=written ;;
    *" is neither a target nor a file"*)
        asks=nothing
        asked=${advice##*: DEPENDS }
        asked=${asked%% is n*}
        ;;
    *"another call writes OUTPUT"*) asks=output ;;
    *"holds a ']'"*) asks=bracket ;;
    *) asks=unknown ;;
    esac
}

# says TEXT: whether the refusal's message says TEXT.
says() {
    [[ $advice == *"$1"* ]]
}

# unlate: puts the maker's lines before the call's.
unlate() {
    maker_first=true
    [[ $order != *"$rule_folder"*"$maker_folder"* ]] ||
        order=$(tr "$rule_folder$maker_folder" "$maker_folder$rule_folder" <<<"$order")
}

# name_maker: names the maker in DEPENDS; for a command no target runs, a
# target added beside it.
name_maker() {
    if [ "$kind" = command ] && [ "$runner" = none ]; then
        [ -n "$added_in" ] || added_in=$maker_folder
        add_name runner
    else
        add_name maker
    fi
}

# follow: applies to the layout the half of the refusal's advice that fits
# it, where the message says it; false, with $why, where it says none. The
# README asks CMake before 3.20 for the maker's lines before the call.
follow() {
    local folder cmake_writes=false late_here=false
    ! late || at_least 3.20 || late_here=true
    case $kind in configure | write | generate) cmake_writes=true ;; esac
    followed+="${followed:+ }$asks"
    phase=advised:
    why="it says nothing that fits a layout whose merged file is made by $(label)"
    case $asks in
    folder)
        # The target of the folder it names that runs the command, or whose
        # step declares the file; where none does, one added there.
        case $asked in
        "$src") folder=. ;;
        "$src"/*) folder=${asked#"$src/"} ;;
        *) folder="" why="it names the folder $asked, none of the project's" ;;
        esac
        if [ -z "$folder" ]; then
            return 1
        elif [ "$folder" = "$maker_folder" ] && has_maker && ! names maker &&
            { { [ "$kind" = command ] && says "that runs it"; } || { $byproducts && says "declares it"; }; }; then
            add_name maker
        elif [ -z "$added_in" ] && says "add_custom_target(<name> DEPENDS"; then
            added_in=$folder added_file=$asked_file
            add_name runner
        elif $late_here; then
            unlate
        else
            return 1
        fi
        ;;
    maker)
        # Its maker, defined before the call; or, where CMake writes it,
        # MERGED itself.
        if made_by_build && ! names maker && ! names runner && says "name its maker in DEPENDS"; then
            name_maker
        elif $cmake_writes && ! names merged && says "MERGED itself"; then
            add_name merged
        elif $late_here && says "defined before the call"; then
            unlate
        else
            return 1
        fi
        ;;
    written)
        # The step's target in MERGED's stead; configure_file for
        # file(GENERATE).
        if made_by_build && names merged && says "step's target"; then
            drop_name merged
            names maker || names runner || name_maker
        elif [ "$kind" = generate ] && [ -z "$genex_form" ] && says "write it with configure_file"; then
            kind=configure
        elif $late_here; then
            unlate
        else
            return 1
        fi
        ;;
    nothing)
        # A name that is nothing, taken out; a target, defined before the
        # call.
        if [ "$asked" = no_such_file ] && says "is neither a target nor a file"; then
            drop_name nothing
        elif [[ " $(target maker) $(target runner) $(target sibling) " == *" ${asked%-b-[ab]}$sfx "* ]] && late &&
            { says "a target before the call" || { $late_here && says "define its targets before it"; }; }; then
            unlate
        else
            why="it names $asked, which the layout defines before the call"
            return 1
        fi
        ;;
    output)
        if $same_output && ! $other_renamed; then other_renamed=true; else return 1; fi
        ;;
    bracket)
        # The page named without the character it names.
        if [[ $odd_output == *"]"* ]] && says "holds a ']'"; then odd_output=" y"; else return 1; fi
        ;;
    *) return 1 ;;
    esac
}

# build CONFIG: builds the project, in CONFIG for a multi-config generator.
build() {
    "$cmake" --build "$build" --config "$1" --parallel "$jobs" >"$tmp/log" 2>&1
}

# check_pages CONFIG: every page of CONFIG is the header page of its merged
# file as it is now.
check_pages() {
    local probe page merged probes=0
    for probe in "$build/probes/"*-"$1.txt"; do
        [ -f "$probe" ] || continue
        probes=$((probes + 1))
        {
            read -r page
            read -r merged
        } <"$probe"
        if [ ! -e "$merged" ]; then
            failed build "$1: no merged file $merged"
        elif [ ! -e "$page" ]; then
            failed build "$1: no page $page"
        else
            is_page "$page" "$(wc -c <"$merged")" ||
                failed wrong-page "$1: $page says $(head -c 10 "$page") for $(wc -c <"$merged") bytes"
        fi
    done
    [ "$probes" = "$pages" ] || failed build "$1: $probes pages of $pages"
}

# failed KIND DETAIL: the project failed a check of KIND.
failed() {
    failures_seen+=("${phase}failed:$1")
    fail "$(describe): $1: $2"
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

# edit_depends: DEPENDS edited between two configures of one build folder,
# as drawn, where the layout keeps to the README: a trusted file's maker,
# or the maker beside another target of its folder, stays, and nothing
# else of the build comes without it.
edit_depends() {
    case $depends_edit in
    add-merged) names merged || { trusted && ! names maker; } || add_name merged ;;
    drop-maker) ! names maker || trusted || names sibling || drop_name maker ;;
    add-maker) ! has_maker || add_name maker ;;
    drop-merged) drop_name merged ;;
    add-target) { trusted && ! names maker; } || add_name helper ;;
    esac
}

# configure: configures the project, and, as long as it is refused, follows
# the refusal, up to a few rounds; afresh, or in the same build folder.
# False where the call is never taken.
configure() {
    local rounds=0
    while true; do
        if [ "$1" = afresh ]; then
            rm -rf "$src" "$build" "$outside_path"
            write_inputs
        fi
        write_project
        "$cmake" -S "$src" -B "$build" "${args[@]}" >"$tmp/log" 2>&1 && return 0
        if ! read_refusal; then
            failed configure "the configure step failed$([ -z "$followed" ] || echo ", after following: $followed")"
            return 1
        fi
        if [ $((rounds += 1)) -gt 5 ]; then
            failed advice "followed $followed, still refused"
            return 1
        fi
        follow || {
            failed advice "refused ($asks${asked:+: $asked}), and the advice does not fit: $why"
            return 1
        }
    done
}

# check_builds: builds the project, configures it again (DEPENDS edited, as
# drawn) and builds it after each edit of its input. Where the build makes
# the merged file, it is also deleted, with an edit that has the build
# make it again.
check_builds() {
    local how config written runs steps=(first reconfigure grow shrink same touch)
    ! made_by_build || steps+=(delete)
    for how in "${steps[@]}"; do
        case $how in
        first) ;;
        reconfigure)
            local before=$depends
            edit_depends
            [ "$depends" = "$before" ] || how="DEPENDS $before, then $depends"
            configure same || return
            ;;
        delete)
            for config in "${configs[@]}"; do
                rm -f "$(sed -n 2p "$build/probes/main-$config.txt" 2>/dev/null)" \
                    "$(sed -n 2p "$build/probes/main-b-a-$config.txt" 2>/dev/null)" \
                    "$(sed -n 2p "$build/probes/main-b-b-$config.txt" 2>/dev/null)"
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
            # The step names its files as paths.
            ! grep 'Writing the header page of.*\$<\(CONFIG\|TARGET\|PATH\)' "$tmp/log" ||
                failed log "$config, after $how: the log names a file by an expression"
        done
        # Nothing changed: nothing written, whichever configuration; and
        # the page rule run where the README says nothing runs.
        mark_time
        runs=$(wc -l <"$PAGETOP_RUNS")
        for config in "${configs[@]}"; do
            build "$config" || failed build "$config, after $how: the second build failed"
        done
        written=$(written_since "$build")
        [ -z "$written" ] || failed rewritten "after $how, a build with nothing changed wrote: $written"
        if $measured && [ "$(wc -l <"$PAGETOP_RUNS")" != "$runs" ]; then
            every_build=true
            ! quiet || failed busy "after $how, a build with nothing changed ran the page rule"
        fi
    done
}

# quiet: the README says the page rule does not run on a build with
# nothing changed: MERGED is a source, a file outside the build tree, a
# target's file, or a file CMake writes that DEPENDS names, and DEPENDS
# names nothing the build makes.
quiet() {
    ! names_built && ! names made || return 1
    case $kind/$genex_form in
    source/* | outside/* | */target-file) ;;
    configure/* | write/*) names merged ;;
    *) false ;;
    esac
}

# label: the kind of maker, for the totals.
label() {
    local text=$kind
    [ "$kind$runner" != commandnone ] || text+=" no target"
    ! $byproducts || text+=" BYPRODUCTS"
    echo "$text"
}

# describe: one line on the layout.
describe() {
    local where=$maker_folder
    case $kind/$location_kind in source/* | imported/source) where=source ;; outside/* | imported/outside) where=$outside_folder ;; esac
    ! $made_outside || where=$outside_folder
    printf '%s, %s, min %s, pagetop by %s in %s, merged by %s%s in %s%s, rule in %s%s, folders %s%s, MERGED %s%s, DEPENDS [%s] (MERGED spelt %s)%s%s%s, names [%s] [%s] [%s] [%s], then [%s]%s' \
        "$generator" "$version" "$minimum" "$way" "$way_folder" "$(label)" \
        "$([ "$kind" != command ] || [ "$runner" = none ] || echo " run by $(target maker)")$([ -z "$added_in" ] || echo ", a target added in $added_in")" "$where" \
        "$($twice && echo ', twice')" "$rule_folder" "$($maker_first || echo ', maker after it')" "$order" \
        "$($same_output && echo ", a second call for its OUTPUT in $other_folder")" \
        "$naming" "${genex_form:+ $genex_form}" "$depends" "$spelling" \
        "$($wrapper && echo ', wrapper')$($deferred_call && echo ', deferred')" "$($in_source && echo ', in-source')" \
        "$([ "$kind" != imported ] || { $imported_global && echo ', imp global'; } || echo ', imp local')" \
        "$odd_name" "$odd_output" "$odd_source" "$odd_build" "$depends_edit" "${followed:+, followed: $followed}"
}

# project K: makes project K, configures it, follows its refusals, and
# builds it; writes into $work/results$K what became of it.
project() {
    local k=$1
    layout "$k"
    context="project $seed:$k"
    root=$work/project$k
    # The project's own log, time marker and runs, apart from the others'.
    tmp=$root/tmp
    mkdir -p "$tmp"
    export PAGETOP_RUNS=$tmp/runs
    : >"$PAGETOP_RUNS"
    paths
    configs=(Release)
    [ "$generator" != "Ninja Multi-Config" ] || configs=(Release Debug)
    args=(-G "$generator" -DCMAKE_BUILD_TYPE=Release)
    case $way/$host_variable in
    prebuilt/PAGETOP_HOST_EXECUTABLE) args+=("-D$host_variable=$work/install/bin/pagetop") ;;
    prebuilt/*) args+=("-D$host_variable=$work/install/bin/pagetop-file") ;;
    package/*) args+=("-DCMAKE_PREFIX_PATH=$work/install") ;;
    esac
    [ "$generator" != "Ninja Multi-Config" ] || args+=("-DCMAKE_CONFIGURATION_TYPES=Release;Debug")
    pages=1
    ! $twice || pages=2
    ! $same_output || pages=2
    measured=false every_build=false failures_seen=()
    [ "$way" = source ] || measured=true
    local outcome=never
    if configure afresh; then
        outcome=taken
        [ -z "$followed" ] || outcome=advised
        phase=${followed:+advised:}
        check_builds
    fi
    # The phase of a failure says whether advice was followed before it.
    {
        echo "kind=$(label)"
        echo "outcome=$outcome"
        echo "followed=$followed"
        echo "measured=$measured"
        echo "every_build=$every_build"
        echo "failures=${failures_seen[*]}"
    } >"$work/results$k"
}

if [ -n "${PAGETOP_LAYOUT:-}" ]; then
    trap - EXIT
    project "$PAGETOP_LAYOUT"
    tmp=$work
    describe
    echo
    cat "$work/results$PAGETOP_LAYOUT"
    echo "in $root"
    finish
fi

# Each project in a process of its own, PAGETOP_JOBS at once; the totals at
# the end.
run_one() {
    project "$1" >"$work/out$1" 2>&1
    rm -rf "$root"
}
started=$SECONDS
for ((k = 0; k < count; k++)); do
    run_one "$k" &
    while [ "$(jobs -rp | wc -l)" -ge "${PAGETOP_JOBS:-1}" ]; do wait -n; done
done
wait
declare -A outcomes=() kinds=() at_once=() advised=() every=() measured_kind=()
# tally ARRAY KEY: counts one more KEY in the associative array ARRAY.
tally() {
    local -n array=$1
    array[$2]=$((${array[$2]:-0} + 1))
}
stale=0 broken=0 bad_advice=0 rewritten=0
for ((k = 0; k < count; k++)); do
    cat "$work/out$k"
    kind="" outcome="" followed="" measured="" every_build="" failures=""
    while IFS='=' read -r key value; do
        printf -v "$key" '%s' "$value"
    done <"$work/results$k" 2>/dev/null || echo "project $seed:$k left no results"
    case $outcome in
    taken) tally outcomes "taken at once" ;;
    advised) tally outcomes "taken after: $followed" ;;
    *) tally outcomes "never taken${followed:+, after: $followed}" ;;
    esac
    for failure in $failures; do
        tally outcomes "$failure"
        case $failure in
        *failed:wrong-page) stale=$((stale + 1)) ;;
        *failed:build) broken=$((broken + 1)) ;;
        *failed:rewritten) rewritten=$((rewritten + 1)) ;;
        esac
    done
    [[ " $failures" != *" advised:failed:"* ]] || bad_advice=$((bad_advice + 1))
    tally kinds "$kind"
    [ "$outcome" != taken ] || tally at_once "$kind"
    [ "$outcome" != advised ] || tally advised "$kind"
    [ "$measured" != true ] || [ "$outcome" = never ] || tally measured_kind "$kind"
    [ "$every_build" != true ] || tally every "$kind"
done
echo "$count projects of seed $seed, CMake $version, in $((SECONDS - started)) s:"
for outcome in "${!outcomes[@]}"; do
    printf '  %-60s %d\n' "$outcome" "${outcomes[$outcome]}"
done | sort
echo "$stale stale pages, $broken failed builds of accepted calls, $bad_advice refusals whose advice fails," \
    "$rewritten pages rewritten by a build with nothing changed"
printf '  %-30s %8s %8s %8s %12s\n' "merged file made by" projects "at once" advised "every build"
for kind in "${!kinds[@]}"; do
    printf '  %-30s %8d %8d %8d %6d of %d\n' "$kind" "${kinds[$kind]}" "${at_once[$kind]:-0}" \
        "${advised[$kind]:-0}" "${every[$kind]:-0}" "${measured_kind[$kind]:-0}"
done | sort
failures=$(cat "$work"/out* | grep -c '^FAIL' || true)
finish
