# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
#
# pagetop_add_header_page(OUTPUT <file> MERGED <file> [DEPENDS <target or file>...])
#
# Adds the build rule that writes into OUTPUT the header page of MERGED; a
# target of the same folder must build OUTPUT, as with any custom command.
# Relative paths are taken from the current binary directory, and OUTPUT's
# folder is made if need be. OUTPUT and MERGED may be generator expressions
# (CMake 3.24 or later).
#
# DEPENDS names what makes MERGED where the call cannot see it by itself;
# the README's table says what each way of making it needs. A call that
# leaves out what the table asks for, as far as CMake shows it, is refused
# at configure time, once every folder is read (before CMake 3.20: at the
# call), with a message that says what to declare.
#
# The rule runs pagetop-file, which writes the page whole or not at all: a
# MERGED of more than 4294967295 bytes, whose size the page's 32-bit word
# cannot hold, stops the build with its message, and leaves no OUTPUT.
#
# A path may hold any character CMake takes: none goes through a CMake list,
# which splits at a ';' and stops splitting at a '[' or ']'.

# A function runs under the policies in force where it is defined, not
# those of its caller: these, whatever the caller's cmake_minimum_required.
# They stop at 3.29: under CMP0163 (3.30), a file's GENERATED property shows
# in every folder, and the check could no longer tell which folder makes it.
cmake_policy(PUSH)
cmake_policy(VERSION 3.18...3.29)

function(pagetop_add_header_page)
    set(usage "usage: pagetop_add_header_page(OUTPUT <file> MERGED <file> [DEPENDS <target or file>...])")
    # add_custom_command's keywords, which must not reach it from DEPENDS.
    set(command_keywords APPEND ARGS BYPRODUCTS CODEGEN COMMAND COMMAND_EXPAND_LISTS COMMENT
        DEPENDS_EXPLICIT_ONLY DEPFILE IMPLICIT_DEPENDS JOB_POOL JOB_SERVER_AWARE MAIN_DEPENDENCY
        POST_BUILD PRE_BUILD PRE_LINK TARGET USES_TERMINAL VERBATIM WORKING_DIRECTORY)
    # Parsed by hand, to say what is wrong with a bad call.
    set(given "")
    set(keyword "")
    set(OUTPUT "")
    set(MERGED "")
    set(depends 0)
    set(i 0)
    while(i LESS ARGC)
        set(word "${ARGV${i}}")
        math(EXPR i "${i} + 1")
        if(word MATCHES "^(OUTPUT|MERGED|DEPENDS)$")
            if(word IN_LIST given)
                message(FATAL_ERROR "pagetop_add_header_page: ${word} is given twice\n${usage}")
            endif()
            list(APPEND given ${word})
            set(keyword ${word})
        elseif(word IN_LIST command_keywords)
            message(FATAL_ERROR "pagetop_add_header_page: ${word} is not one of its keywords, "
                "and DEPENDS takes only targets and files\n${usage}")
        elseif(keyword STREQUAL "DEPENDS")
            set(depend_${depends} "${word}")
            math(EXPR depends "${depends} + 1")
        elseif(keyword AND "${${keyword}}" STREQUAL "")
            set(${keyword} "${word}")
        elseif(word MATCHES "^[A-Z][A-Z_]*$")
            message(FATAL_ERROR "pagetop_add_header_page: unknown keyword ${word}\n${usage}")
        elseif(keyword)
            message(FATAL_ERROR "pagetop_add_header_page: ${keyword} takes one file, "
                "but '${word}' follows '${${keyword}}'\n${usage}")
        else()
            message(FATAL_ERROR "pagetop_add_header_page: '${word}' comes before any keyword\n${usage}")
        endif()
    endwhile()
    foreach(keyword OUTPUT MERGED)
        if("${${keyword}}" STREQUAL "")
            message(FATAL_ERROR "pagetop_add_header_page: ${keyword} <file> is missing\n${usage}")
        endif()
        string(TOLOWER ${keyword} variable)
        _pagetop_absolute("${${keyword}}" "${CMAKE_CURRENT_BINARY_DIR}" ${variable})
        if(NOT ${variable} AND CMAKE_VERSION VERSION_LESS 3.24)
            message(FATAL_ERROR "pagetop_add_header_page: a generator expression in ${keyword} "
                "needs CMake 3.24 or later")
        elseif(NOT ${variable})
            set(${variable} "$<PATH:ABSOLUTE_PATH,NORMALIZE,${${keyword}},${CMAKE_CURRENT_BINARY_DIR}>")
        endif()
    endforeach()
    if(NOT TARGET pagetop::pagetop-file)
        message(FATAL_ERROR "pagetop_add_header_page: there is no pagetop::pagetop-file to run: take "
            "pagetop with find_package, add_subdirectory or FetchContent before the call")
    endif()
    # The page would overwrite the very file it is the page of.
    if(output STREQUAL merged)
        message(FATAL_ERROR "pagetop_add_header_page: OUTPUT and MERGED are the same file, ${output}")
    endif()
    # Two rules for one OUTPUT: whichever ran last would win, silently.
    string(MD5 output_key "${output}")
    get_property(taken GLOBAL PROPERTY pagetop_output_${output_key} SET)
    if(taken)
        message(FATAL_ERROR "pagetop_add_header_page: another call writes OUTPUT ${output} already")
    endif()
    set_property(GLOBAL PROPERTY pagetop_output_${output_key} TRUE)

    # The rule. Whether it depends on MERGED itself, besides the tool and
    # what DEPENDS names, is known once every folder is read: the check
    # then sets the property PAGETOP_MERGED_<call> of the tool's target,
    # which the rule's DEPENDS reads at generate time. Unset, the rule does
    # not depend on MERGED; set, it does. The rule is written as code, one
    # bracket argument a path, so that no path goes through a list.
    get_property(call GLOBAL PROPERTY pagetop_calls)
    if(NOT call)
        set(call 0)
    endif()
    math(EXPR calls "${call} + 1")
    set_property(GLOBAL PROPERTY pagetop_calls ${calls})
    set(code "add_custom_command(OUTPUT")
    _pagetop_append_argument(code "${output}")
    # A COMMENT evaluates a generator expression from CMake 3.26 on; before,
    # the step itself says which file it reads.
    string(GENEX_STRIP "${MERGED}" plain)
    if(CMAKE_VERSION VERSION_LESS 3.26 AND NOT plain STREQUAL MERGED)
        string(APPEND code " COMMAND \"\${CMAKE_COMMAND}\" -E echo")
        _pagetop_append_argument(code "Writing the header page of ${merged}")
    else()
        string(APPEND code " COMMENT")
        _pagetop_append_argument(code "Writing the header page of ${MERGED}")
    endif()
    # Ninja makes an output's folder itself; the other generators do not.
    if(NOT CMAKE_GENERATOR MATCHES "^Ninja")
        string(GENEX_STRIP "${OUTPUT}" plain)
        if(plain STREQUAL OUTPUT)
            get_filename_component(folder "${output}" DIRECTORY)
        else()
            set(folder "$<PATH:GET_PARENT_PATH,${output}>")
        endif()
        string(APPEND code " COMMAND \"\${CMAKE_COMMAND}\" -E make_directory")
        _pagetop_append_argument(code "${folder}")
    endif()
    # pagetop-file reads the size itself, so the rule needs no shell, and
    # runs the same on Windows.
    string(APPEND code " COMMAND pagetop::pagetop-file --")
    _pagetop_append_argument(code "${merged}")
    _pagetop_append_argument(code "${output}")
    string(APPEND code " DEPENDS pagetop::pagetop-file")
    if(plain STREQUAL MERGED)
        string(APPEND code " \"$<TARGET_PROPERTY:pagetop::pagetop,PAGETOP_MERGED_${call}>\"")
    else()
        # A property's value is not evaluated: the expression stands here.
        _pagetop_append_argument(code
            "$<$<BOOL:$<TARGET_PROPERTY:pagetop::pagetop,PAGETOP_MERGED_${call}>>:${merged}>")
    endif()
    # MERGED named in DEPENDS says that it is a file made before the build:
    # the check decides whether the rule depends on it.
    set(i 0)
    while(i LESS depends)
        _pagetop_is_merged("${depend_${i}}" "${MERGED}" "${merged}" "${CMAKE_CURRENT_BINARY_DIR}" is_merged)
        if(NOT is_merged)
            _pagetop_append_argument(code "${depend_${i}}")
        endif()
        set_property(GLOBAL PROPERTY pagetop_call_${call}_depend_${i} "${depend_${i}}")
        math(EXPR i "${i} + 1")
    endwhile()
    cmake_language(EVAL CODE "${code} VERBATIM)")

    # The call, for the check.
    foreach(field MERGED merged depends)
        set_property(GLOBAL PROPERTY pagetop_call_${call}_${field} "${${field}}")
    endforeach()
    set_property(GLOBAL PROPERTY pagetop_call_${call}_folder "${CMAKE_CURRENT_BINARY_DIR}")
    set_property(GLOBAL PROPERTY pagetop_call_${call}_source_folder "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL PROPERTY pagetop_call_${call}_where
        "pagetop_add_header_page(OUTPUT ${OUTPUT}) in ${CMAKE_CURRENT_LIST_FILE}:")
    if(CMAKE_VERSION VERSION_LESS 3.20)
        _pagetop_check_call(${call})
    else()
        # Once, after the last folder; again for a call made after that, in
        # a deferred call of the project's own.
        get_property(scheduled GLOBAL PROPERTY pagetop_check_scheduled)
        if(NOT scheduled)
            set_property(GLOBAL PROPERTY pagetop_check_scheduled TRUE)
            cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _pagetop_check_calls)
        endif()
    endif()
endfunction()

# _pagetop_absolute(PATH BASE VAR): PATH made absolute from BASE, in VAR,
# or an empty VAR where PATH holds a generator expression.
function(_pagetop_absolute path base var)
    string(GENEX_STRIP "${path}" plain)
    if(plain STREQUAL path)
        get_filename_component(path "${path}" ABSOLUTE BASE_DIR "${base}")
    else()
        set(path "")
    endif()
    set(${var} "${path}" PARENT_SCOPE)
endfunction()

# _pagetop_is_merged(ITEM MERGED_AS_GIVEN MERGED BASE VAR): whether the
# DEPENDS item ITEM names MERGED: as written, or as a path, which a
# target's name is not.
function(_pagetop_is_merged item merged_as_given merged base var)
    _pagetop_absolute("${item}" "${base}" path)
    if(item STREQUAL merged_as_given OR (item MATCHES "/" AND path STREQUAL merged))
        set(${var} TRUE PARENT_SCOPE)
    else()
        set(${var} FALSE PARENT_SCOPE)
    endif()
endfunction()

# _pagetop_append_argument(VAR TEXT): appends TEXT to the code in VAR as one
# bracket argument, whatever brackets TEXT holds.
function(_pagetop_append_argument var text)
    set(level "")
    while(text MATCHES "]${level}]")
        string(APPEND level "=")
    endwhile()
    set(${var} "${${var}} [${level}[${text}]${level}]" PARENT_SCOPE)
endfunction()

# _pagetop_check_calls(): checks the calls not checked yet.
function(_pagetop_check_calls)
    set_property(GLOBAL PROPERTY pagetop_check_scheduled FALSE)
    get_property(call GLOBAL PROPERTY pagetop_checked)
    get_property(calls GLOBAL PROPERTY pagetop_calls)
    if(NOT call)
        set(call 0)
    endif()
    while(call LESS calls)
        _pagetop_check_call(${call})
        math(EXPR call "${call} + 1")
    endwhile()
    set_property(GLOBAL PROPERTY pagetop_checked ${calls})
endfunction()

# _pagetop_check_call(CALL): refuses the call CALL if it leaves out what the
# README's table asks for, as far as CMake shows it, and else decides
# whether its rule depends on MERGED itself.
function(_pagetop_check_call call)
    foreach(field MERGED merged depends folder source_folder where)
        get_property(${field} GLOBAL PROPERTY pagetop_call_${call}_${field})
    endforeach()
    # MERGED as the call gives it, and as a path where that differs.
    set(named_merged "MERGED ${MERGED}")
    if(NOT MERGED STREQUAL merged AND NOT merged MATCHES "^\\$<")
        set(named_merged "MERGED ${MERGED} (${merged})")
    endif()
    set(too_early "")
    if(CMAKE_VERSION VERSION_LESS 3.20)
        set(too_early " (CMake ${CMAKE_VERSION} checks a call where it stands: define its makers before it)")
    endif()
    # What DEPENDS names: makers with a file of their own, which changes
    # whenever their step writes MERGED; other makers; MERGED; other files.
    set(file_makers "")
    set(other_makers "")
    set(merged_named FALSE)
    set(i 0)
    while(i LESS depends)
        get_property(item GLOBAL PROPERTY pagetop_call_${call}_depend_${i})
        math(EXPR i "${i} + 1")
        _pagetop_absolute("${item}" "${folder}" path)
        _pagetop_absolute("${item}" "${source_folder}" source_path)
        _pagetop_is_merged("${item}" "${MERGED}" "${merged}" "${folder}" is_merged)
        set(imported FALSE)
        if(TARGET "${item}")
            get_target_property(imported "${item}" IMPORTED)
            get_target_property(type "${item}" TYPE)
        endif()
        if(TARGET "${item}" AND NOT imported)
            if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
                list(APPEND file_makers "${item}")
            else()
                list(APPEND other_makers "${item}")
            endif()
        elseif(is_merged)
            set(merged_named TRUE)
        elseif(path AND NOT TARGET "${item}" AND NOT EXISTS "${path}" AND NOT EXISTS "${source_path}")
            _pagetop_declared_in("${path}" declared_in)
            if(NOT declared_in)
                message(FATAL_ERROR "${where} DEPENDS ${item} is neither a target nor a file${too_early}")
            endif()
        endif()
    endwhile()

    _pagetop_absolute("${merged}" "${folder}" plain)
    if(NOT plain)
        # Known only at generate time: not checked, but for its maker. An
        # executable's step writes it, or the rule depends on it.
        set(depends_on_merged TRUE)
        if(file_makers)
            set(depends_on_merged FALSE)
        elseif(NOT other_makers)
            message(FATAL_ERROR "${where} ${named_merged} holds a generator expression, so name "
                "its maker in DEPENDS: the target whose command or POST_BUILD step writes it")
        endif()
    else()
        _pagetop_declared_in("${merged}" declared_in)
        # A prefix test, which holds across Windows drives. In an in-source
        # build, the source files are in the build tree too: there, as
        # outside it, a file that nothing declares is taken for a source.
        string(FIND "${merged}/" "${CMAKE_BINARY_DIR}/" at)
        set(in_binary_dir FALSE)
        if(at EQUAL 0)
            set(in_binary_dir TRUE)
        endif()
        set(in_build_tree FALSE)
        if(in_binary_dir AND NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
            set(in_build_tree TRUE)
        endif()
        set(depends_on_merged TRUE)
        if(declared_in)
            # By a command of the caller's folder, or of a folder whose
            # target DEPENDS names.
            set(maker_folders "${folder}")
            foreach(maker IN LISTS file_makers other_makers)
                get_target_property(maker_folder "${maker}" BINARY_DIR)
                list(APPEND maker_folders "${maker_folder}")
            endforeach()
            set(named FALSE)
            foreach(maker_folder IN LISTS maker_folders)
                if(maker_folder IN_LIST declared_in)
                    set(named TRUE)
                endif()
            endforeach()
            if(NOT named)
                message(FATAL_ERROR "${where} ${named_merged} is made by a command in "
                    "${declared_in_source}: name the target there that runs it in DEPENDS${too_early}")
            endif()
        elseif(other_makers AND NOT merged_named)
            list(GET other_makers 0 maker)
            get_target_property(type "${maker}" TYPE)
            set(kind "target")
            if(type STREQUAL "UTILITY")
                set(kind "custom target")
            endif()
            message(FATAL_ERROR "${where} the ${kind} ${maker} in DEPENDS does not list MERGED "
                "${MERGED} in its BYPRODUCTS, so under Ninja the page could trail it by a build. "
                "Where ${maker} writes MERGED, list it in the BYPRODUCTS of the command that writes "
                "it; where MERGED is a file made before the build, name it in DEPENDS too.")
        elseif(file_makers AND in_binary_dir)
            # Written by the maker's step: the rule follows the maker's
            # file, which changes whenever the step runs, and never MERGED
            # itself, which Ninja could not build again once deleted.
            set(depends_on_merged FALSE)
        elseif(file_makers AND NOT merged_named)
            # Outside the build tree, a source and a step's output look
            # the same; an executable in DEPENDS may be there for order
            # alone, and following it alone would keep a source's old page.
            list(GET file_makers 0 maker)
            message(FATAL_ERROR "${where} ${named_merged} is outside the build tree, and "
                "DEPENDS names the executable or library ${maker}: where a step of ${maker} "
                "writes MERGED, list it in that step's BYPRODUCTS; where MERGED is a source, "
                "name it in DEPENDS too${too_early}")
        elseif(merged_named)
            if(NOT EXISTS "${merged}")
                message(FATAL_ERROR "${where} ${named_merged}, named in DEPENDS as a file made "
                    "before the build, does not exist, and nothing in the build says it makes "
                    "it: name the target that makes it in DEPENDS instead${too_early}")
            endif()
        elseif(in_build_tree)
            message(FATAL_ERROR "${where} ${named_merged} is a file of the build tree, but "
                "nothing in the build says it makes it, so the page could trail it by a build: "
                "name its maker in DEPENDS; where CMake writes it before the build, name MERGED "
                "itself in DEPENDS${too_early}")
        elseif(NOT EXISTS "${merged}")
            message(FATAL_ERROR "${where} ${named_merged} does not exist, and nothing in the "
                "build says it makes it: name its maker in DEPENDS${too_early}")
        endif()
    endif()
    if(depends_on_merged)
        get_target_property(tool pagetop::pagetop ALIASED_TARGET)
        if(NOT tool)
            set(tool pagetop::pagetop)
        endif()
        if(plain)
            set_property(TARGET ${tool} PROPERTY PAGETOP_MERGED_${call} "${merged}")
        else()
            set_property(TARGET ${tool} PROPERTY PAGETOP_MERGED_${call} TRUE)
        endif()
    endif()
endfunction()

# _pagetop_declared_in(FILE VAR): sets VAR to the folders read so far, by
# their binary folders, whose custom commands or targets name FILE among
# their outputs or byproducts, and VAR_source to the first one's source
# folder. A binary folder holds no ';', '[' or ']', where CMake builds at
# all; a source folder may, so no list holds one, and the list of a
# folder's subfolders is mended.
function(_pagetop_declared_in file var)
    set(declared_in "")
    set(first_source_folder "")
    set(folder_0 "${CMAKE_SOURCE_DIR}")
    set(folders 1)
    set(i 0)
    while(i LESS folders)
        set(folder "${folder_${i}}")
        math(EXPR i "${i} + 1")
        get_source_file_property(generated "${file}" DIRECTORY "${folder}" GENERATED)
        if(generated)
            get_property(binary_folder DIRECTORY "${folder}" PROPERTY BINARY_DIR)
            list(APPEND declared_in "${binary_folder}")
            if(first_source_folder STREQUAL "")
                set(first_source_folder "${folder}")
            endif()
        endif()
        get_property(parts DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
        string(REPLACE "[" "<pagetop-bracket>" parts "${parts}")
        string(REPLACE "]" "<pagetop-end-bracket>" parts "${parts}")
        set(subfolder "")
        foreach(part IN LISTS parts ITEMS "/")
            if(IS_ABSOLUTE "${part}" AND NOT subfolder STREQUAL "")
                string(REPLACE "<pagetop-bracket>" "[" subfolder "${subfolder}")
                string(REPLACE "<pagetop-end-bracket>" "]" folder_${folders} "${subfolder}")
                math(EXPR folders "${folders} + 1")
                set(subfolder "")
            endif()
            if(subfolder STREQUAL "")
                set(subfolder "${part}")
            else()
                set(subfolder "${subfolder};${part}")
            endif()
        endforeach()
    endwhile()
    set(${var} "${declared_in}" PARENT_SCOPE)
    set(${var}_source "${first_source_folder}" PARENT_SCOPE)
endfunction()

cmake_policy(POP)
