#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# Consumer projects made at random from a seed, each calling
# pagetop_add_header_page in a layout of its own: how and where the merged
# file is made (a custom command, a custom target, an executable's or a
# static library's POST_BUILD step, the executable or library itself,
# configure_file, a source, a file outside the build tree), where the call
# stands and what it names in DEPENDS (the maker, MERGED however spelt,
# targets that make nothing it reads, imported targets, files, a command's
# output, a folder), odd characters in the paths, generator expressions in
# MERGED, a wrapper function, a deferred call, old and new
# cmake_minimum_required, an in-source build. An oracle, the README's
# table, says whether the call is taken or refused, and how, and what the
# rule then follows. A refused call must be refused at configure time with
# the message the oracle gives; the layout is then mended as the message
# says, and made afresh, until it is taken. A taken one is built,
# configured again, and its input edited (grown, shrunk, rewritten at the
# same size, touched; its merged file deleted): after every build the page
# is the header page of the merged file as it is then, a build with
# nothing changed writes nothing, and under Ninja does nothing where the
# rule need not run at every build. The totals count what became of the
# projects (taken, refused:<kind>, failed:<check>; "mended:" for a mended
# layout), then the stale pages, the failed builds of taken calls and the
# refusals whose advice, followed, fails.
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
command -v cc >/dev/null || skip "needs cc, for the projects whose merged file an executable or a library makes"

# at_least VERSION: whether the CMake under test is VERSION or newer.
at_least() {
    [ "$(printf '%s\n' "$1" "$version" | sort -V | head -n 1)" = "$1" ]
}

# What each kind of refusal says, right after the DEPENDS item or the
# MERGED it names.
declare -A refusal=(
    [not-a-target]=" is neither a target nor a file"
    [generator-expression]=" holds a generator expression, so name its maker in DEPENDS"
    [declared]=" is made by a custom command, so name in DEPENDS the target that runs it"
    [named-missing]=", named in DEPENDS as a file CMake writes before the build, does not exist"
    [undeclared]=" is a file of the build tree, but nothing in the build says it makes it"
    [missing]=" does not exist, and nothing in the build says it makes it"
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

# names WORD: whether the layout's DEPENDS holds WORD.
names() {
    [[ " $depends " == *" $1 "* ]]
}
# add_name WORD, drop_name WORD: adds WORD to the layout's DEPENDS, or
# takes it out.
add_name() {
    names "$1" || depends=${depends/#none/}${depends:+ }$1
    depends=${depends# }
}
drop_name() {
    local word kept=()
    for word in $depends; do
        [ "$word" = "$1" ] || kept+=("$word")
    done
    depends=${kept[*]:-none}
}

# layout K: draws project K's layout into the variables below.
layout() {
    rng=$(((seed * 7919 + $1 * 104729 + 1) & 0x7fffffff))
    draw 2 # stir
    pick generator "${generators[@]}"
    local minimums=(3.10 3.18 "$version")
    at_least 4.0 || minimums+=(3.2)
    pick minimum "${minimums[@]}"
    pick way prebuilt prebuilt prebuilt package package source
    pick way_folder . deps
    pick kind command utility post-build-utility post-build-exe post-build-lib exe lib configure source outside
    # From CMake 3.24, MERGED may be a generator expression: $<CONFIG> in
    # its path, or the folder or the file of the executable or library that
    # makes it.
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
    case $kind in configure | source | outside) ;; *)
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
    # A file outside the build tree stands beside the project, or in a
    # folder whose name begins with the build folder's, which no prefix
    # test may take for the build tree. A POST_BUILD step may write there.
    pick outside_folder beside build-inputs
    made_outside=false
    case $kind/$genex_form in post-build-*/ | post-build-*/config) ! chance 40 || made_outside=true ;; esac
    pick rule_folder . a b
    pick maker_folder . a b
    # The order in which the top folder takes in its own lines and the
    # folders a and b; where the maker and the rule share a folder, which
    # comes first.
    pick order ". a b" ". b a" "a . b" "a b ." "b . a" "b a ."
    pick maker_first true false
    # Odd characters where CMake itself copes with them. It takes ']]' in no
    # folder, nor in a file that a custom command of the build declares. It
    # takes a ';' in a file's name only where no list holds it, as in a
    # source's or an outside file's that only the call names; and Ninja
    # reads no apostrophe in the depfile of a C source.
    pick odd_name "" " x" "'s" "]]" ";v"
    pick odd_output "" " y" "'t" "]]"
    pick odd_source "" " s" "'u"
    pick odd_build "" " b" "'w"
    if [ "$kind" = command ] || [ "$kind" = configure ] || $byproducts; then
        [ "$odd_name" != "]]" ] || odd_name=" x"
        [ "$odd_output" != "]]" ] || odd_output=" y"
    fi
    case $kind in source | outside) ;; *) [ "$odd_name" != ";v" ] || odd_name=" x" ;; esac
    in_source=false
    ! chance 10 || in_source=true
    # A wrapper hands on its arguments through a CMake list, which ']]' and
    # ';' do not survive.
    wrapper=false
    ! chance 30 || wrapper=true
    if $wrapper; then
        [[ $odd_name != "]]" && $odd_name != ";v" ]] || odd_name=" x"
        [ "$odd_output" != "]]" ] || odd_output=" y"
    fi
    # The call made from a deferred call of the project's own (CMake 3.20).
    deferred_call=false
    ! at_least 3.20 || ! chance 15 || deferred_call=true
    pick jobs 1 2
    # How the call names MERGED where no expression names the executable or
    # library: relative to its folder where the file is in the build tree,
    # or absolute.
    naming=absolute
    case $kind in source | outside) ;; *) $made_outside || pick naming relative absolute ;; esac
    per_config_output=false
    if at_least 3.24 && { [ -n "$genex_form" ] || chance 20; }; then per_config_output=true; fi
    # A multi-config build of pagetop itself has a pagetop per
    # configuration, and so a page per configuration.
    if $multi && [ "$way" = source ]; then
        if at_least 3.24; then per_config_output=true; else way=prebuilt; fi
    fi

    # DEPENDS. The call takes a target there for the maker, which it cannot
    # check. So where the build makes the file, the layouts name other
    # targets only beside its maker; and an executable or library that does
    # not make it only where the rule cannot follow that one's file in the
    # maker's stead: beside an executable or library that does, where the
    # rule follows MERGED itself, which the build declares (as the call
    # sees, through no expression) or DEPENDS names, or which is a file
    # outside the build tree; or where CMake writes MERGED, whose newer
    # copy takes away an OUTPUT that names no configuration (from CMake
    # 3.20, where the call is checked after the lines that write it).
    has_maker=true makes_file=false
    case $kind in configure | source | outside) has_maker=false ;; esac
    case $kind in exe | lib | post-build-exe | post-build-lib) makes_file=true ;; esac
    maker_target=maker
    ! $makes_file || maker_target=fw
    depends=none
    # An expression that names the executable or library names the maker
    # where DEPENDS is empty.
    ! $has_maker || ! chance "$([[ $genex_form == target-file ]] && echo 50 || echo 70)" || add_name maker
    ! chance "$($has_maker && echo 20 || echo 45)" || add_name merged
    if names maker || ! $has_maker; then
        ! chance 15 || add_name unrelated-utility
        local follows_merged=false
        if $has_maker; then
            if [ -z "$genex_form" ] && { [ "$kind" = command ] || $byproducts; }; then follows_merged=true; fi
        elif names merged || [ "$kind" != configure ]; then
            follows_merged=true
        fi
        if $makes_file || $follows_merged || { [ "$kind" = configure ] && ! $per_config_output && at_least 3.20; }; then
            ! chance 15 || add_name unrelated-exe
        fi
    fi
    ! chance 15 || add_name extra
    ! chance 10 || add_name made
    ! chance 15 || add_name imported
    ! chance 4 || add_name folder
    # MERGED in DEPENDS, spelt as in MERGED, absolute, relative to the
    # call's folder, with './', or through '../' and the folder's own name.
    pick spelling same absolute relative dot up
    [ -z "$genex_form" ] || spelling=same
    pick extra_name extra.txt "extra file.txt"
    pick made_name made.txt "made file.txt"
    pick imported ext::tool ext::headers
    # Nor does CMake take ']]' in an OUTPUT whose command depends on another
    # command's output of its folder.
    ! names made || [ "$odd_output" != "]]" ] || odd_output=" y"
    uses_c=$makes_file
    ! names unrelated-exe || uses_c=true
    if $uses_c && [[ $generator == Ninja* ]] && [ "$odd_source" = "'u" ]; then odd_source=" s"; fi
    phase=""
}

# oracle: what the README's table makes of the layout: $expect, "taken" or
# a kind of refusal, with $culprit, the DEPENDS item refused; $follows,
# what the rule runs after: "merged", "file" (an executable's or library's)
# or "always"; $ninja_idle, whether a Ninja build with nothing changed must
# do nothing; $unseen, whether the call cannot see the maker.
oracle() {
    # The maker stands after the call, which CMake before 3.20 checks where
    # it stands, and so does not see it.
    local late=false
    if [ "$maker_folder" = "$rule_folder" ]; then
        $maker_first || late=true
    elif [[ $order == *"$rule_folder"*"$maker_folder"* ]]; then
        late=true
    fi
    unseen=false
    at_least 3.20 || ! $late || unseen=true
    local maker_named=false genex=false named_merged=false
    names maker && maker_named=true
    [ -z "$genex_form" ] || genex=true
    # $<TARGET_FILE:fw> names its maker where DEPENDS names nothing; a
    # file in $<TARGET_FILE_DIR:fw> does not.
    [[ $genex_form != target-file || $depends != none ]] || maker_named=true
    # An executable that is no target yet: its name, in its own folder, is
    # a path, the path of MERGED.
    if $unseen && $maker_named && [ "$kind" = exe ] && [ "$maker_folder" = "$rule_folder" ] && ! $genex; then
        named_merged=true
    fi
    culprit=""
    local word
    for word in $depends; do
        [ -z "$culprit" ] || break
        case $word in
        maker) ! $unseen || $named_merged || culprit=$maker_target ;;
        folder) culprit=CMakeFiles ;;
        esac
    done
    # Imported targets make nothing here, and count for nothing.
    local targets=false file_makers=false
    if $maker_named && ! $unseen; then
        targets=true
        file_makers=$makes_file
    fi
    ! names unrelated-utility || targets=true
    if names unrelated-exe; then targets=true file_makers=true; fi
    local declared=false exists=false in_build=true
    case $kind in
    command) declared=true ;;
    utility | post-build-*) declared=$byproducts ;;
    configure) exists=true ;;
    source | outside) exists=true in_build=false ;;
    esac
    ! $made_outside || in_build=false
    # An in-source build's files count as sources.
    ! $in_source || in_build=false
    if $unseen; then
        declared=false
        [ "$kind" != configure ] || exists=false
    fi
    ! names merged || $genex || named_merged=true
    # And the other way round: MERGED, spelt as its executable's name in
    # its own folder, is that target once there is one.
    if $named_merged && ! $unseen && [ "$kind" = exe ] && [ "$maker_folder" = "$rule_folder" ] &&
        [ "$spelling" = relative ] && ! $made_outside; then
        named_merged=false targets=true file_makers=true
    fi
    if [ -n "$culprit" ]; then
        expect=not-a-target
    elif $genex && ! $targets; then
        expect=generator-expression
    elif $declared && ! $targets; then
        expect=declared
    elif $named_merged && ! $declared && ! $exists; then
        expect="named-missing"
    elif ! $targets && ! $named_merged && ! $declared && $in_build; then
        expect=undeclared
    elif ! $targets && ! $declared && ! $exists; then
        expect=missing
    else
        expect=taken
    fi
    if $genex; then
        follows=always
        ! $file_makers || follows="file"
    elif $declared || $named_merged || ! $targets || { $file_makers && ! $in_build && $exists; }; then
        follows=merged
        # Make reads a ';' in a file name as the start of a recipe.
        [[ $odd_name != *";"* || $generator == Ninja* ]] || follows=always
    elif $file_makers; then
        follows="file"
    else
        follows=always
    fi
    # CMake lists a target's custom command outputs in one list, which ']]'
    # stops splitting: an OUTPUT that holds it cannot stand beside the step
    # that makes the rule run at every build.
    [ "$follows" != always ] || [ "$odd_output" != "]]" ] || odd_output=" y"
    # A custom target with a COMMAND, or with a POST_BUILD step, runs at
    # every build.
    ninja_idle=false
    case $kind in utility | post-build-utility) ;; *)
        [[ $generator != Ninja* || $follows = always ]] || names unrelated-utility || ninja_idle=true
        ;;
    esac
}

# unlate: puts the maker's lines before the call's.
unlate() {
    maker_first=true
    [[ $order != *"$rule_folder"*"$maker_folder"* ]] ||
        order=$(tr "$rule_folder$maker_folder" "$maker_folder$rule_folder" <<<"$order")
}

# mend: mends the layout as the message of its refusal says.
mend() {
    case $expect in
    not-a-target)
        # A folder is taken out; a maker that comes too late, moved up.
        if [ "$culprit" = CMakeFiles ]; then drop_name folder; else unlate; fi
        ;;
    named-missing)
        # Where the call cannot see the maker, or the lines CMake writes
        # the file by, they move up; else its maker instead.
        if $unseen; then
            unlate
        else
            drop_name merged
            add_name maker
        fi
        ;;
    undeclared)
        # Made by the build: its maker. Written by CMake: MERGED itself.
        if $has_maker; then add_name maker; else add_name merged; fi
        ;;
    *)
        # Its maker; or, for a file CMake writes, the lines that write it
        # before the call.
        if $has_maker; then add_name maker; else unlate; fi
        ;;
    esac
    phase=mended:
}

# describe: one line on the layout.
describe() {
    local merged_where=$maker_folder
    case $kind in source) merged_where=source ;; outside) merged_where=$outside_folder ;; esac
    ! $made_outside || merged_where=$outside_folder
    printf '%s%s, %s, min %s, pagetop by %s in %s, merged by %s in %s%s, rule in %s%s, folders %s, MERGED %s%s, DEPENDS %s (MERGED spelt %s; %s, %s, %s)%s%s, names [%s] [%s] [%s] [%s]: expect %s, follows %s' \
        "${phase:+mended, }" "$generator" "$version" "$minimum" "$way" "$way_folder" "$kind" "$merged_where" \
        "$($byproducts && echo ' with BYPRODUCTS')" "$rule_folder" "$($maker_first || echo ' before it')" "$order" \
        "$naming" "${genex_form:+ $genex_form}" "$depends" "$spelling" "$extra_name" "$made_name" "$imported" \
        "$($wrapper && echo ', wrapper')$($deferred_call && echo ', deferred')" "$($in_source && echo ', in-source')" \
        "$odd_name" "$odd_output" "$odd_source" "$odd_build" "$expect" "$follows"
}

# quote TEXT: TEXT as a quoted CMake argument.
quote() {
    printf '"%s"' "$1"
}

# write_project: writes the layout's project into $src, its input into
# $input, and sets $merged_path to the file the test edits and $merged_seen
# to MERGED as CMake reads it.
write_project() {
    local folder
    mkdir -p "$src/a" "$src/b" "$src/deps" "$src/unrelated" "$root/input"
    head -c 100 /dev/urandom >"$input"
    local languages=NONE
    ! $uses_c || languages=C
    local name="merged$odd_name.bin" output="pages$odd_output/header$odd_output.txt"
    ! $per_config_output || output="pages$odd_output/\$<CONFIG>/header$odd_output.txt"
    # The merged file's folder, as CMake and as this script name it, and
    # its path from there.
    local folder_cmake='${CMAKE_BINARY_DIR}' folder_path=$build outside_cmake outside_path
    [ "$maker_folder" = . ] || folder_cmake+="/$maker_folder" folder_path+="/$maker_folder"
    if [ "$outside_folder" = beside ]; then
        outside_cmake=$root/outside outside_path=$root/outside
    else
        outside_cmake='${CMAKE_BINARY_DIR}-inputs' outside_path=$build-inputs
    fi
    if [ "$kind" = source ]; then
        folder_cmake='${CMAKE_SOURCE_DIR}' folder_path=$src
    elif [ "$kind" = outside ] || $made_outside; then
        folder_cmake=$outside_cmake folder_path=$outside_path
    fi
    local file=$name
    case $kind in exe) file=fw ;; lib) file=libfw.a ;; esac
    [ "$genex_form" != config ] || file="\$<CONFIG>/$name"
    # How the call names MERGED, and how DEPENDS names it.
    local merged spelt rule_path=$build
    [ "$rule_folder" = . ] || rule_path+="/$rule_folder"
    case $genex_form in
    target-file) merged='$<TARGET_FILE:fw>' ;;
    target-folder) merged="\$<TARGET_FILE_DIR:fw>/$name" ;;
    *)
        merged="$folder_cmake/$file"
        [ "$naming" != relative ] || merged="$(relative "$rule_folder" "$maker_folder")/$file"
        ;;
    esac
    spelt=$merged
    if [ -z "$genex_form" ] && [ "$spelling" != same ]; then
        spelt=$(realpath -ms --relative-to="$rule_path" "$folder_path/$file")
        case $spelling in
        absolute) spelt=$folder_path/$file ;;
        dot) spelt=./$spelt ;;
        up) spelt=../$(basename "$rule_path")/$spelt ;;
        esac
    fi
    merged_seen=${merged//'${CMAKE_BINARY_DIR}'/"$build"}
    merged_seen=${merged_seen//'${CMAKE_SOURCE_DIR}'/"$src"}
    local probe_merged=$merged
    case $probe_merged in /* | '${'* | '$<'*) ;; *) probe_merged="\${CMAKE_CURRENT_BINARY_DIR}/$merged" ;; esac
    merged_path=$input
    case $kind in source | outside)
        merged_path=$folder_path/$name
        mkdir -p "$folder_path"
        cp "$input" "$merged_path"
        ;;
    esac

    # The maker's lines, in the maker's folder.
    local maker_lines="" to=$file
    ! $made_outside || to="$outside_cmake/$file"
    [ "$genex_form" != target-folder ] || to="\$<TARGET_FILE_DIR:fw>/$name"
    local write byproduct=""
    write="\${CMAKE_COMMAND} -E copy_if_different $(quote "$input") $(quote "$to")"
    ! $byproducts || byproduct="BYPRODUCTS $(quote "$to")"
    case $kind in
    command)
        maker_lines="add_custom_command(OUTPUT $(quote "$to") COMMAND $write DEPENDS $(quote "$input") VERBATIM)
add_custom_target(maker DEPENDS $(quote "$to"))"
        ;;
    utility)
        maker_lines="add_custom_target(maker COMMAND $write $byproduct VERBATIM)"
        ;;
    post-build-utility)
        maker_lines="add_custom_target(maker)
add_custom_command(TARGET maker POST_BUILD COMMAND $write $byproduct VERBATIM)"
        ;;
    exe | lib | post-build-*)
        printf '__asm__(".section .rodata\\n.incbin \\"%s\\"\\n.previous");\nint main(void) { return 0; }\n' \
            "$input" >"$src/$maker_folder/main.c"
        maker_lines="add_executable(fw main.c)"
        case $kind in *lib) maker_lines="add_library(fw STATIC main.c)" ;; esac
        maker_lines+="
set_source_files_properties(main.c PROPERTIES OBJECT_DEPENDS $(quote "$input"))"
        case $kind in post-build-*)
            maker_lines+="
add_custom_command(TARGET fw POST_BUILD COMMAND \${CMAKE_COMMAND} -E copy \$<TARGET_FILE:fw> $(quote "$to") $byproduct VERBATIM)"
            ;;
        esac
        ;;
    configure)
        maker_lines="configure_file($(quote "$input") $(quote "$to") COPYONLY)"
        ;;
    esac

    # The call, and the target that builds the page. A command's output
    # that DEPENDS names comes before the call, which is where CMake before
    # 3.20 looks for it.
    local named=() word rule_lines=""
    for word in $depends; do
        case $word in
        maker) named+=("$maker_target") ;;
        merged) named+=("$(quote "$spelt")") ;;
        unrelated-utility) named+=(unrelated_utility) ;;
        unrelated-exe) named+=(unrelated_exe) ;;
        extra) named+=("$(quote "$extra_name")") && echo extra >"$src/$rule_folder/$extra_name" ;;
        made)
            named+=("$(quote "$made_name")")
            rule_lines="add_custom_command(OUTPUT $(quote "$made_name") COMMAND \${CMAKE_COMMAND} -E touch $(quote "$made_name") VERBATIM)
"
            ;;
        imported) named+=("$imported") ;;
        folder) named+=(CMakeFiles) ;;
        esac
    done
    local call=pagetop_add_header_page
    ! $wrapper || call=firmware_header_page
    local arguments
    arguments="OUTPUT $(quote "$output") MERGED $(quote "$merged")${named[*]:+ DEPENDS ${named[*]}}"
    if $deferred_call; then
        rule_lines+="cmake_language(DEFER CALL $call $arguments)"
    else
        rule_lines+="$call($arguments)"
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
    package) take="find_package(pagetop $major.0 CONFIG REQUIRED)" ;;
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
# Imported targets, which make nothing here.
add_executable(ext::tool IMPORTED GLOBAL)
set_target_properties(ext::tool PROPERTIES IMPORTED_LOCATION "${CMAKE_COMMAND}")
add_library(ext::headers INTERFACE IMPORTED GLOBAL)
END
        # Targets that make nothing the page reads, in a folder of their own.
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
failed() {
    results+=("${phase}failed:$1")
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

# configure: makes the layout's project afresh and configures it; true
# where the call is taken as the oracle says, false where it is refused
# (as the oracle says, with $refused_right, or not).
configure() {
    rm -rf "$src" "$build" "$build-inputs" "$root/outside"
    write_project
    refused_right=false
    if "$cmake" -S "$src" -B "$build" "${args[@]}" >"$tmp/log" 2>&1; then
        if [ "$expect" = taken ]; then
            results+=("${phase}taken")
            return 0
        fi
        failed taken "took a call the table refuses ($expect)"
    elif ! grep -q '^  pagetop_add_header_page' "$tmp/log"; then
        failed configure "the configure step failed"
    elif [ "$expect" = taken ]; then
        failed refused "refused a call the table takes"
    else
        # What the message names: the DEPENDS item, or MERGED.
        local want="MERGED $merged_seen${refusal[$expect]}"
        [ "$expect" != not-a-target ] || want="DEPENDS $culprit${refusal[$expect]}"
        want=$(tr -s ' \n' '  ' <<<"$want")
        if tr -s ' \n' '  ' <"$tmp/log" | grep -qF -- "${want% }"; then
            results+=("${phase}refused:$expect")
            refused_right=true
        else
            failed wrong-refusal "the configure step does not say '${want% }'"
        fi
    fi
    return 1
}

# check_builds: builds the project, configures it again as CMake does when
# a CMakeLists.txt changes, and builds it after each edit of its input.
# Where the build makes the merged file, it is also deleted, with an edit
# that has the build make it again; but for a step's output outside the
# build tree that the step does not declare, which the rule follows as it
# would a source, and Ninja then finds missing with no rule to make it.
check_builds() {
    local how config written steps=(first reconfigure grow shrink same touch)
    case $kind in configure | source | outside) ;; *)
        if ! $makes_file || $byproducts || ! { $made_outside || $in_source; }; then steps+=(delete); fi
        ;;
    esac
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
            # The step names its files as paths, on every CMake.
            ! grep 'Writing the header page of.*\$<' "$tmp/log" ||
                failed log "$config, after $how: the log names a file by an expression"
        done
        # Nothing changed: nothing written, whichever configuration; and,
        # under Ninja, nothing run where the rule follows a file.
        mark_time
        for config in "${configs[@]}"; do
            build "$config" || failed build "$config, after $how: the second build failed"
            ! $ninja_idle || grep -q '^ninja: no work to do' "$tmp/log" ||
                failed busy "$config, after $how: a build with nothing changed ran steps"
        done
        written=$(written_since "$build")
        [ -z "$written" ] || failed rewritten "after $how, a build with nothing changed wrote: $written"
    done
}

# project K: makes project K, configures it, mends it as long as it is
# refused, and builds it; records in $results what became of it.
project() {
    local k=$1 rounds=0
    layout "$k"
    oracle
    context="project $seed:$k"
    root=$work/project$k
    # The project's own log and time marker, apart from the others'.
    tmp=$root/tmp
    mkdir -p "$tmp"
    input=$root/input/in.bin
    src=$root/src$odd_source
    build=$root/build$odd_build
    ! $in_source || build=$src
    configs=(Release)
    [ "$generator" != "Ninja Multi-Config" ] || configs=(Release Debug)
    args=(-G "$generator" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_PREFIX_PATH=$work/install")
    [ "$way" != prebuilt ] || args+=("-DPAGETOP_HOST_EXECUTABLE=$tool")
    [ "$generator" != "Ninja Multi-Config" ] || args+=("-DCMAKE_CONFIGURATION_TYPES=Release;Debug")
    results=()
    until configure; do
        $refused_right || return
        # Each mend takes one refusal away; three are the most a layout has.
        if [ $((rounds += 1)) -gt 3 ]; then
            failed mend "mended three times, still refused"
            return
        fi
        mend
        oracle
    done
    check_builds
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
failed_advice=0
for ((k = 0; k < count; k++)); do
    cat "$work/out$k"
    read -r -a results <"$work/results$k"
    for result in "${results[@]}"; do
        totals[$result]=$((${totals[$result]:-0} + 1))
    done
    [[ " ${results[*]}" != *" mended:failed:"* ]] || failed_advice=$((failed_advice + 1))
done
echo "$count projects of seed $seed, CMake $version, in $((SECONDS - started)) s:"
for result in "${!totals[@]}"; do
    printf '  %-32s %d\n' "$result" "${totals[$result]}"
done | sort
echo "$(($(grep -ho 'failed:wrong-page' "$work"/results* | wc -l))) stale pages," \
    "$(($(grep -ho 'failed:build' "$work"/results* | wc -l))) failed builds of accepted calls," \
    "$failed_advice refusals whose advice fails"
failures=$(cat "$work"/out* | grep -c '^FAIL' || true)
finish
