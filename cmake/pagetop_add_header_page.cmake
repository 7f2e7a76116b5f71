# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
#
# pagetop_add_header_page(OUTPUT <file> MERGED <file> [DEPENDS <target or file>...])
#
# Adds the rule that writes into OUTPUT the header page of MERGED, with
# pagetop-file; a target of the same directory must build OUTPUT, as with
# any custom command. Relative paths are taken from the current binary
# directory; OUTPUT and MERGED may be generator expressions (CMake 3.24),
# and hold any character CMake takes in a path (CMake lists no OUTPUT with a
# ']]' beside another file, as the rule that runs at every build does).
#
# DEPENDS says how MERGED is made, as the README's table has it: by the
# build, the target that makes it or runs its command; by CMake before the
# build, MERGED itself; by nothing in the build, nothing. The rule follows
# MERGED where the build declares it or nothing makes it, an executable's
# or library's file where one makes it, and else runs at every build,
# where pagetop-file writes only a changed page. A call that leaves out
# what the table asks for, as far as CMake shows it, stops the configure
# step once every directory is read (before CMake 3.20: at the call).

# A function runs under the policies in force where it is defined, not
# those of its caller.
cmake_policy(PUSH)
cmake_policy(VERSION 3.18...4.3)

function(pagetop_add_header_page)
    set(usage "usage: pagetop_add_header_page(OUTPUT <file> MERGED <file> [DEPENDS <target or file>...])")
    # add_custom_command's keywords, which must not reach it from DEPENDS.
    set(command_keywords APPEND ARGS BYPRODUCTS CODEGEN COMMAND COMMAND_EXPAND_LISTS COMMENT
        DEPENDS_EXPLICIT_ONLY DEPFILE IMPLICIT_DEPENDS JOB_POOL JOB_SERVER_AWARE MAIN_DEPENDENCY
        POST_BUILD PRE_BUILD PRE_LINK TARGET USES_TERMINAL VERBATIM WORKING_DIRECTORY)
    # Into names of its own: a wrapper's cmake_parse_arguments(arg ...)
    # leaves arg_* behind. PARSE_ARGV keeps a ';' in a path.
    cmake_parse_arguments(PARSE_ARGV 0 _pagetop "" "OUTPUT;MERGED" "DEPENDS")
    set(OUTPUT "${_pagetop_OUTPUT}")
    set(MERGED "${_pagetop_MERGED}")
    # A list stops splitting at a '[' or ']': DEPENDS holds none till each
    # item is taken out of it.
    string(REPLACE "[" "<pagetop-open>" depends "${_pagetop_DEPENDS}")
    string(REPLACE "]" "<pagetop-close>" depends "${depends}")
    foreach(keyword OUTPUT MERGED DEPENDS)
        set(given "${ARGV}")
        list(FILTER given INCLUDE REGEX "^${keyword}$")
        list(LENGTH given times)
        if(times GREATER 1)
            message(FATAL_ERROR "pagetop_add_header_page: ${keyword} is given twice\n${usage}")
        endif()
    endforeach()
    foreach(word IN LISTS _pagetop_UNPARSED_ARGUMENTS depends)
        if(word IN_LIST command_keywords)
            message(FATAL_ERROR "pagetop_add_header_page: ${word} is not one of its keywords, "
                "and DEPENDS takes only targets and files\n${usage}")
        endif()
    endforeach()
    if(_pagetop_UNPARSED_ARGUMENTS)
        string(REPLACE ";" " " words "${_pagetop_UNPARSED_ARGUMENTS}")
        message(FATAL_ERROR "pagetop_add_header_page: what is '${words}'? OUTPUT and MERGED take "
            "one file each, and DEPENDS comes last\n${usage}")
    endif()
    foreach(keyword OUTPUT MERGED)
        string(TOLOWER ${keyword} path)
        string(GENEX_STRIP "${${keyword}}" plain)
        if("${${keyword}}" STREQUAL "")
            message(FATAL_ERROR "pagetop_add_header_page: ${keyword} <file> is missing\n${usage}")
        elseif(plain STREQUAL ${keyword})
            get_filename_component(${path} "${${keyword}}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
        elseif(CMAKE_VERSION VERSION_LESS 3.24)
            message(FATAL_ERROR "pagetop_add_header_page: a generator expression in ${keyword} "
                "needs CMake 3.24 or later")
        else()
            set(${path} "$<PATH:ABSOLUTE_PATH,NORMALIZE,${${keyword}},${CMAKE_CURRENT_BINARY_DIR}>")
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
    # The file of a target, $<TARGET_FILE:fw>, names its maker. Another
    # file in that target's folder may be anyone's.
    if(NOT depends AND MERGED MATCHES "^\\$<TARGET_FILE:([^$<>,:]+)>$")
        set(depends "${CMAKE_MATCH_1}")
    endif()

    # The call, for the check.
    get_property(call GLOBAL PROPERTY pagetop_calls)
    if(NOT call)
        set(call 0)
    endif()
    math(EXPR calls "${call} + 1")
    set_property(GLOBAL PROPERTY pagetop_calls ${calls})
    set(folder "${CMAKE_CURRENT_BINARY_DIR}")
    set(source_folder "${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(field MERGED output depends folder source_folder)
        set_property(GLOBAL PROPERTY pagetop_${call}_${field} "${${field}}")
    endforeach()
    set_property(GLOBAL PROPERTY pagetop_${call}_where
        "pagetop_add_header_page(OUTPUT ${OUTPUT}) in ${CMAKE_CURRENT_LIST_FILE}:")

    # Whether the rule depends on MERGED, or runs at every build, the check
    # says once every directory is read, in a property of the tool's that
    # the rule reads at generate time. At every build: after a command of
    # the directory's that never makes its output.
    set(follows "$<TARGET_PROPERTY:pagetop::pagetop-file,PAGETOP_RULE_${call}>")
    set(always "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/pagetop-every-build")
    get_property(made DIRECTORY PROPERTY pagetop_every_build SET)
    if(NOT made)
        set_property(DIRECTORY PROPERTY pagetop_every_build TRUE)
        add_custom_command(OUTPUT "${always}" COMMAND "${CMAKE_COMMAND}" -E true)
        set_source_files_properties("${always}" PROPERTIES SYMBOLIC TRUE)
    endif()
    # A ';' in MERGED stays in the path, where Ninja and the command take it.
    string(REPLACE ";" "\\;" merged_item "${merged}")
    # Ninja makes an output's folder itself; the other generators do not.
    set(make_folder "")
    if(NOT CMAKE_GENERATOR MATCHES "^Ninja")
        get_filename_component(output_folder "${output}" DIRECTORY)
        string(GENEX_STRIP "${OUTPUT}" plain_output)
        if(NOT plain_output STREQUAL OUTPUT)
            set(output_folder "$<PATH:GET_PARENT_PATH,${output}>")
        endif()
        set(make_folder COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_folder}")
    endif()
    # The log names both files; a COMMENT evaluates an expression only from
    # CMake 3.26 on, and before that the step says it itself.
    string(REPLACE ";" "\\;" saying "Writing the header page of ${MERGED} into ${OUTPUT}")
    set(says COMMENT "${saying}")
    string(GENEX_STRIP "${MERGED}${OUTPUT}" plain_names)
    if(CMAKE_VERSION VERSION_LESS 3.26 AND NOT plain_names STREQUAL "${MERGED}${OUTPUT}")
        set(says COMMAND "${CMAKE_COMMAND}" -E echo "${saying}")
    endif()
    # At every build, a right page is kept whatever its time, so that a
    # merged file written again the same changes nothing; an expression
    # that comes to nothing is no argument, given COMMAND_EXPAND_LISTS.
    add_custom_command(OUTPUT "${output}" ${make_folder} ${says}
        COMMAND pagetop::pagetop-file "$<$<STREQUAL:${follows},always>:--if-changed>" --
                "${merged_item}" "${output}"
        DEPENDS pagetop::pagetop-file "$<$<STREQUAL:${follows},merged>:${merged_item}>"
                "$<$<STREQUAL:${follows},always>:${always}>"
        VERBATIM COMMAND_EXPAND_LISTS)
    # Then what DEPENDS names, one by one. MERGED among them, however spelt,
    # stands above by its full path, and here only where it turns out to be
    # a target's name.
    foreach(item IN LISTS depends)
        string(REPLACE "<pagetop-open>" "[" item "${item}")
        string(REPLACE "<pagetop-close>" "]" item "${item}")
        get_filename_component(path "${item}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
        if(NOT item STREQUAL MERGED AND NOT path STREQUAL merged)
            add_custom_command(OUTPUT "${output}" APPEND DEPENDS "${item}")
        elseif(item MATCHES "^[A-Za-z0-9_.+-]+$")
            add_custom_command(OUTPUT "${output}" APPEND DEPENDS "$<$<TARGET_EXISTS:${item}>:${item}>")
        endif()
    endforeach()

    # Checked once every directory is read, or, for a call made after that
    # by a deferred call of the project's own, at the end of that.
    if(CMAKE_VERSION VERSION_LESS 3.20)
        _pagetop_check_calls()
    else()
        cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _pagetop_check_calls)
    endif()
endfunction()

# _pagetop_check_calls(): checks the calls not checked yet.
function(_pagetop_check_calls)
    get_property(call GLOBAL PROPERTY pagetop_checked)
    get_property(calls GLOBAL PROPERTY pagetop_calls)
    if(NOT call)
        set(call 0)
    endif()
    set_property(GLOBAL PROPERTY pagetop_checked ${calls})
    while(call LESS calls)
        _pagetop_check(${call})
        math(EXPR call "${call} + 1")
    endwhile()
endfunction()

# _pagetop_check(CALL): refuses the call CALL where it leaves out what the
# README's table asks for, and else says what its rule follows besides
# DEPENDS: "merged", "always" or nothing more.
function(_pagetop_check call)
    foreach(field MERGED output depends folder source_folder where)
        get_property(${field} GLOBAL PROPERTY pagetop_${call}_${field})
    endforeach()
    get_filename_component(merged "${MERGED}" ABSOLUTE BASE_DIR "${folder}")
    string(GENEX_STRIP "${MERGED}" plain)
    set(too_early "")
    if(CMAKE_VERSION VERSION_LESS 3.20)
        set(too_early " (CMake ${CMAKE_VERSION} checks a call where it stands: define its makers before it)")
    endif()
    # What DEPENDS names: the build's targets, among them the executables
    # and libraries, whose file changes when their steps run; MERGED
    # itself, however spelt; other files. An imported target makes nothing
    # here, and an expression is add_custom_command's to check.
    set(targets "")
    set(file_makers "")
    set(named_merged FALSE)
    foreach(item IN LISTS depends)
        string(REPLACE "<pagetop-open>" "[" item "${item}")
        string(REPLACE "<pagetop-close>" "]" item "${item}")
        get_filename_component(path "${item}" ABSOLUTE BASE_DIR "${folder}")
        get_filename_component(source_path "${item}" ABSOLUTE BASE_DIR "${source_folder}")
        string(GENEX_STRIP "${item}" plain_item)
        if(TARGET "${item}")
            get_target_property(imported "${item}" IMPORTED)
            get_target_property(type "${item}" TYPE)
            if(NOT imported)
                list(APPEND targets "${item}")
                if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
                    list(APPEND file_makers "${item}")
                endif()
            endif()
        elseif(plain STREQUAL MERGED AND path STREQUAL merged)
            set(named_merged TRUE)
        elseif(plain_item STREQUAL item AND NOT (EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
               AND NOT (EXISTS "${source_path}" AND NOT IS_DIRECTORY "${source_path}"))
            _pagetop_declared("${path}" "${CMAKE_SOURCE_DIR}" declared)
            if(NOT declared)
                message(FATAL_ERROR "${where} DEPENDS ${item} is neither a target nor a file${too_early}")
            endif()
        endif()
    endforeach()

    if(NOT plain STREQUAL MERGED)
        # Known only at generate time: its maker, a target, says how.
        if(NOT targets)
            message(FATAL_ERROR "${where} MERGED ${MERGED} holds a generator expression, so name its "
                "maker in DEPENDS: the target whose command or step writes it${too_early}")
        endif()
        set(declared FALSE)
        set(outside FALSE)
    else()
        _pagetop_declared("${merged}" "${CMAKE_SOURCE_DIR}" declared)
        # A prefix test, which holds across Windows drives. In an in-source
        # build sources are in the build tree too: there a file nothing
        # declares is taken for a source.
        string(FIND "${merged}/" "${CMAKE_BINARY_DIR}/" at)
        set(outside FALSE)
        if(NOT at EQUAL 0 OR CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
            set(outside TRUE)
        endif()
        if(declared AND NOT targets)
            message(FATAL_ERROR "${where} MERGED ${MERGED} is made by a custom command, so name in "
                "DEPENDS the target that runs it; where no target does, add one: "
                "add_custom_target(<name> DEPENDS \"${merged}\")${too_early}")
        elseif(named_merged AND NOT declared AND NOT EXISTS "${merged}")
            message(FATAL_ERROR "${where} MERGED ${MERGED}, named in DEPENDS as a file CMake writes "
                "before the build, does not exist: where the build makes it, name its maker in "
                "DEPENDS instead${too_early}")
        elseif(NOT declared AND NOT targets AND NOT named_merged AND NOT outside)
            message(FATAL_ERROR "${where} MERGED ${MERGED} is a file of the build tree, but nothing "
                "in the build says it makes it, so the page could be stale: name its maker in "
                "DEPENDS; where CMake writes it before the build (configure_file, file(WRITE)), "
                "name MERGED itself in DEPENDS${too_early}")
        elseif(NOT declared AND NOT targets AND NOT EXISTS "${merged}")
            message(FATAL_ERROR "${where} MERGED ${MERGED} does not exist, and nothing in the build "
                "says it makes it: name its maker in DEPENDS${too_early}")
        endif()
    endif()
    # MERGED itself where the build declares it, DEPENDS names it or no
    # target makes it; an executable's or library's file where one does,
    # and MERGED too where it is outside the build tree already, for there
    # it may be a source; else every build, after a custom target, which
    # may write it unsaid. Make reads a ';' in a file name as the start of
    # a recipe.
    set(follows "")
    if(declared OR named_merged OR NOT targets OR (file_makers AND outside AND EXISTS "${merged}"))
        set(follows merged)
    endif()
    if((follows AND merged MATCHES ";" AND NOT CMAKE_GENERATOR MATCHES "^Ninja")
       OR (NOT follows AND NOT file_makers))
        set(follows always)
    endif()
    # A file of the build tree that exists now, and that the build does not
    # declare, may be CMake's, written anew by this configure step while
    # the rule follows a target's file: a page older than it goes, and the
    # build writes it again.
    string(GENEX_STRIP "${output}" plain_output)
    if(NOT follows AND plain STREQUAL MERGED AND plain_output STREQUAL output AND EXISTS "${merged}"
       AND EXISTS "${output}" AND "${merged}" IS_NEWER_THAN "${output}")
        file(REMOVE "${output}")
    endif()
    get_target_property(tool pagetop::pagetop-file ALIASED_TARGET)
    if(NOT tool)
        set(tool pagetop::pagetop-file)
    endif()
    set_property(TARGET ${tool} PROPERTY PAGETOP_RULE_${call} "${follows}")
endfunction()

# _pagetop_declared(FILE FOLDER VAR): whether FOLDER, or a directory below
# it read so far, declares FILE as an output or byproduct of a command or
# target. Each is asked: before CMake 3.30, and under its policy CMP0163
# OLD, only the declaring one knows.
function(_pagetop_declared file folder var)
    get_source_file_property(declared "${file}" DIRECTORY "${folder}" GENERATED)
    # The subdirectories' absolute paths, split where the next one starts:
    # a list would split a path at a ';'.
    get_property(rest DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    string(REGEX REPLACE ";(/|[A-Za-z]:/)" "\n\\1" rest "${rest}")
    while(NOT declared AND NOT rest STREQUAL "")
        string(REGEX MATCH "^[^\n]*" subfolder "${rest}")
        string(LENGTH "${subfolder}" length)
        string(SUBSTRING "${rest}" ${length} -1 rest)
        string(REGEX REPLACE "^\n" "" rest "${rest}")
        _pagetop_declared("${file}" "${subfolder}" declared)
    endwhile()
    if(declared)
        set(${var} TRUE PARENT_SCOPE)
    else()
        set(${var} FALSE PARENT_SCOPE)
    endif()
endfunction()

cmake_policy(POP)
