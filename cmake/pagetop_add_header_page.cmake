# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
#
# pagetop_add_header_page(OUTPUT <file> MERGED <file> [DEPENDS <target or file>...])
#
# Adds the rule that writes into OUTPUT the header page of MERGED, with
# pagetop-file; a target of the same directory must build OUTPUT, as with
# any custom command. Relative paths are taken from the current binary
# directory; OUTPUT and MERGED may be generator expressions (CMake 3.24).
#
# DEPENDS only says what to wait for. The rule follows MERGED by its file
# only where CMake itself makes that dependency right: where a command of
# the build declares MERGED (OUTPUT or BYPRODUCTS) and DEPENDS names a
# target of that command's folder, which Makefiles need to order the build;
# where MERGED is $<TARGET_FILE:x>; and where the build does not make it,
# and DEPENDS names no target of the build, which might write it unsaid: a
# source, a file outside the build tree, or a file CMake writes before the
# build that DEPENDS names. Everywhere else the rule runs at every build,
# after what DEPENDS names, and pagetop-file writes only a changed page.
# This is decided once every directory has been read (before CMake 3.20: at
# the call), from what CMake knows then: whether a folder declares MERGED,
# the targets DEPENDS names and their folders, whether MERGED is in the
# build tree. A call that leaves out what the build needs stops the
# configure step with the line to add, in the folder it goes in.

include_guard(GLOBAL)
# A function runs under the policies in force where it is defined, not
# those of its caller. Under CMP0163 NEW every folder would call a file
# GENERATED once any folder declares it; the check asks which one does.
cmake_policy(PUSH)
cmake_policy(VERSION 3.18...4.3)
if(POLICY CMP0163)
    cmake_policy(SET CMP0163 OLD)
endif()

function(pagetop_add_header_page)
    # Into names of its own: a wrapper's cmake_parse_arguments(arg ...)
    # leaves arg_* behind. PARSE_ARGV keeps a ';' in a path.
    cmake_parse_arguments(PARSE_ARGV 0 _pagetop "" "OUTPUT;MERGED" "DEPENDS")
    # Each path as two calls compare it, and as the rule takes it: MERGED
    # may name a target's folder, absolute once evaluated.
    foreach(keyword OUTPUT MERGED)
        string(TOLOWER ${keyword} path)
        set(${keyword} "${_pagetop_${keyword}}")
        string(GENEX_STRIP "${${keyword}}" plain_${path})
        get_filename_component(${path} "${${keyword}}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
        set(${path}_rule "${${path}}")
        get_filename_component(${path}_folder "${${path}}" DIRECTORY)
        if(NOT plain_${path} STREQUAL ${keyword})
            set(${path}_rule "$<PATH:ABSOLUTE_PATH,NORMALIZE,${${keyword}},${CMAKE_CURRENT_BINARY_DIR}>")
            set(${path}_folder "$<PATH:GET_PARENT_PATH,${${path}_rule}>")
        endif()
    endforeach()
    # A call goes by its OUTPUT, which no other call may write.
    string(MD5 call "${output}")
    get_property(taken GLOBAL PROPERTY pagetop_${call}_where SET)
    string(REPLACE ";" " " call_text "pagetop_add_header_page(${ARGV})")
    if(OUTPUT STREQUAL "" OR MERGED STREQUAL "" OR DEFINED _pagetop_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "${call_text}: OUTPUT and MERGED take one file each, and DEPENDS comes last:\n"
            "pagetop_add_header_page(OUTPUT <file> MERGED <file> [DEPENDS <target or file>...])")
    elseif(NOT TARGET pagetop::pagetop-file)
        message(FATAL_ERROR "pagetop_add_header_page: no pagetop::pagetop-file to run: take pagetop before the call")
    elseif(output STREQUAL merged) # the page would overwrite the file it is the page of
        message(FATAL_ERROR "pagetop_add_header_page: OUTPUT and MERGED are the same file, ${output}")
    elseif(taken) # two rules for one OUTPUT: whichever ran last would win, silently
        message(FATAL_ERROR "pagetop_add_header_page: another call writes OUTPUT ${output} already")
    elseif(OUTPUT MATCHES "]") # CMake splits no list of a target's rules past it
        message(FATAL_ERROR "pagetop_add_header_page: OUTPUT ${OUTPUT} holds a ']', which CMake cannot list beside other rules")
    endif()

    # What the rule follows besides what DEPENDS names, the check puts in a
    # property of the tool's that the rule reads at generate time, where no
    # '>' in a path can end an expression: MERGED itself; or a command of
    # its own that never makes its output, so that the rule runs at every
    # build; or nothing more. In a list a ';' would split a path.
    set(follows "$<TARGET_PROPERTY:pagetop::pagetop-file,PAGETOP_FOLLOWS_${call}>")
    add_custom_command(OUTPUT CMakeFiles/pagetop-${call} COMMAND "${CMAKE_COMMAND}" -E true COMMENT "")
    set_source_files_properties(CMakeFiles/pagetop-${call} PROPERTIES SYMBOLIC TRUE)
    string(REPLACE ";" "\\;" merged_rule "${merged_rule}")
    # Ninja notes when a rule ran and looks again at what it wrote, so a page
    # kept as it was leaves the steps after it alone. Make does neither: a
    # rule that follows a file must leave the page newer than all it depends
    # on, or make runs it at every build. Ninja makes an output's folder
    # itself; Make does not.
    set(if_changed --if-changed)
    set(make_folder "")
    if(NOT CMAKE_GENERATOR MATCHES "^Ninja")
        set(if_changed "$<$<STREQUAL:${follows},CMakeFiles/pagetop-${call}>:--if-changed>")
        set(make_folder COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_folder}")
    endif()
    # pagetop-file says in the log that it writes the page, when it does.
    add_custom_command(OUTPUT "${output_rule}" ${make_folder}
        COMMAND pagetop::pagetop-file --verbose "${if_changed}" -- "${merged_rule}" "${output_rule}"
        DEPENDS pagetop::pagetop-file "${follows}" COMMENT "" VERBATIM COMMAND_EXPAND_LISTS)
    # Then what DEPENDS names, waited for, one by one, as a list splits no
    # path past a bracket: DEPENDS holds them marked. MERGED itself is the
    # rule's to follow or not, unless it turns out to be a target's name.
    # An imported target makes nothing here; the other names the check
    # looks up, once the targets made after the call exist.
    string(REPLACE "[" "<pagetop-open>" depends "${_pagetop_DEPENDS}")
    string(REPLACE "]" "<pagetop-close>" depends "${depends}")
    set(names "")
    foreach(marked IN LISTS depends)
        string(REPLACE "<pagetop-open>" "[" item "${marked}")
        string(REPLACE "<pagetop-close>" "]" item "${item}")
        get_filename_component(path "${item}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
        # A word add_custom_command could take for a keyword of its own is
        # handed to it in an expression.
        string(REPLACE ";" "\\;" wait "${item}")
        string(REGEX REPLACE "^([A-Z][A-Z_]+)$" "$<1:\\1>" wait "${wait}")
        if(TARGET "${item}")
            get_target_property(imported "${item}" IMPORTED)
        elseif(path STREQUAL merged AND item MATCHES "^[A-Za-z0-9_.+-]+$")
            set(wait "$<$<TARGET_EXISTS:${item}>:${item}>")
        elseif(path STREQUAL merged)
            set(wait "")
        endif()
        add_custom_command(OUTPUT "${output_rule}" APPEND DEPENDS "${wait}")
        string(REPLACE ";" "\\;" marked "${marked}")
        if(NOT TARGET "${item}" OR NOT imported)
            list(APPEND names "${marked}")
        endif()
    endforeach()
    set(where "pagetop_add_header_page(OUTPUT ${OUTPUT}) in ${CMAKE_CURRENT_LIST_FILE}:")
    foreach(field MERGED merged merged_rule plain_merged names CMAKE_CURRENT_BINARY_DIR CMAKE_CURRENT_SOURCE_DIR where)
        set_property(GLOBAL PROPERTY pagetop_${call}_${field} "${${field}}")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY pagetop_unchecked ${call})

    # Checked once every directory is read, or, for a call that a deferred
    # call of the project's makes after that, here.
    get_property(check GLOBAL PROPERTY pagetop_check)
    if(CMAKE_VERSION VERSION_LESS 3.20 OR check STREQUAL "done")
        _pagetop_check()
    elseif(NOT check)
        set_property(GLOBAL PROPERTY pagetop_check deferred)
        cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _pagetop_check)
    endif()
endfunction()

# _pagetop_check(): decides what the rule of each call not checked yet
# follows, or refuses the call with the line to add.
function(_pagetop_check)
    # The project's folders, from the top down.
    set(project_folders "${CMAKE_SOURCE_DIR}")
    set(next "${CMAKE_SOURCE_DIR}")
    while(NOT next STREQUAL "")
        list(POP_FRONT next folder)
        get_property(below DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
        list(APPEND next ${below})
        list(APPEND project_folders ${below})
    endwhile()
    # Each call's fields, the folders of the call among them.
    get_property(calls GLOBAL PROPERTY pagetop_unchecked)
    set_property(GLOBAL PROPERTY pagetop_unchecked "")
    set_property(GLOBAL PROPERTY pagetop_check done)
    get_target_property(tool pagetop::pagetop-file ALIASED_TARGET)
    string(REPLACE "tool-NOTFOUND" "pagetop::pagetop-file" tool "${tool}")
    # A folder by its build folder, one for each copy of a folder taken in
    # twice; CMake 3.18 and 3.19 take a source folder alone.
    set(scope BINARY_DIR)
    if(CMAKE_VERSION VERSION_LESS 3.20)
        set(scope SOURCE_DIR)
    endif()
    foreach(call IN LISTS calls)
        foreach(field MERGED merged merged_rule plain_merged names CMAKE_CURRENT_BINARY_DIR CMAKE_CURRENT_SOURCE_DIR where)
            get_property(${field} GLOBAL PROPERTY pagetop_${call}_${field})
        endforeach()
        # The folders of the targets the build makes, MERGED itself, and
        # files: of either tree, or made by a command of the caller's folder.
        set(makers "")
        set(named_merged FALSE)
        foreach(marked IN LISTS names)
            string(REPLACE "<pagetop-open>" "[" item "${marked}")
            string(REPLACE "<pagetop-close>" "]" item "${item}")
            get_filename_component(path "${item}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
            get_filename_component(source_path "${item}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
            get_source_file_property(declared "${path}" DIRECTORY "${CMAKE_CURRENT_${scope}}" GENERATED)
            if(TARGET "${item}")
                get_target_property(imported "${item}" IMPORTED)
                get_target_property(target_folder "${item}" ${scope})
                if(NOT imported)
                    list(APPEND makers "${target_folder}")
                endif()
            elseif(path STREQUAL merged OR item STREQUAL MERGED)
                set(named_merged TRUE)
            elseif(NOT declared AND NOT item MATCHES "\\$<" AND NOT EXISTS "${path}" AND NOT EXISTS "${source_path}")
                message(FATAL_ERROR "${where} DEPENDS ${item} is neither a target nor a file (before CMake "
                    "3.20 a call is checked where it stands: define its targets before it)")
            endif()
        endforeach()
        # Whether MERGED is in the build tree, by a prefix test, which holds
        # across Windows drives; an expression may name anything, but what
        # comes before it. If so, the folder that declares it, where one
        # does; a file outside the build tree that exists is taken for one
        # the build does not make, and one that does not is looked for too,
        # as a folder may have its build folder there.
        string(FIND "${merged}/" "${CMAKE_BINARY_DIR}/" at)
        foreach(candidate IN LISTS makers project_folders)
            get_source_file_property(declared "${merged}" DIRECTORY "${candidate}" GENERATED)
            set(declaring "${candidate}")
            if(declared OR (NOT at EQUAL 0 AND EXISTS "${merged}"))
                break()
            endif()
        endforeach()

        # The one decision: each branch says what the rule follows, or refuses.
        if(MERGED MATCHES "^\\$<TARGET_FILE:([^$<>,]+)>$")
            set(follows "${CMAKE_MATCH_1}") # the target, built here or imported, by its file
        elseif(declared AND declaring IN_LIST makers)
            set(follows "${merged_rule}") # made by a command that a target waited for runs
        elseif(declared)
            file(RELATIVE_PATH in_build "${CMAKE_BINARY_DIR}" "${merged}")
            message(FATAL_ERROR "${where} MERGED ${MERGED} is made by a command of ${declaring}: name in DEPENDS its target "
                "there that runs it or declares it, else add one there: add_custom_target(<name> DEPENDS \"\${CMAKE_BINARY_DIR}/${in_build}\")")
        elseif(named_merged AND makers STREQUAL "" AND plain_merged STREQUAL MERGED AND NOT EXISTS "${merged}")
            message(FATAL_ERROR "${where} MERGED ${merged}, named in DEPENDS as a file CMake writes before the build, does "
                "not exist: name the step's target that makes it instead, or write it with configure_file, as file(GENERATE) is later")
        elseif(makers STREQUAL "" AND NOT named_merged AND (NOT EXISTS "${merged}"
               OR (at EQUAL 0 AND NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)))
            message(FATAL_ERROR "${where} MERGED ${MERGED} may be made by the build, but nothing says so: name its maker "
                "in DEPENDS (before CMake 3.20, defined before the call), or MERGED itself where configure_file or file(WRITE) does")
        elseif(NOT plain_merged STREQUAL MERGED OR NOT makers STREQUAL "")
            set(follows CMakeFiles/pagetop-${call}) # a target it waits for may write it, unsaid; CMake, per configuration
        elseif(merged MATCHES ";" AND NOT CMAKE_GENERATOR MATCHES "^Ninja")
            set(follows CMakeFiles/pagetop-${call}) # Make reads a ';' in a file name as the start of a recipe
        else()
            set(follows "${merged_rule}") # a source, a file outside the build tree, or CMake's
        endif()
        set_property(TARGET ${tool} PROPERTY PAGETOP_FOLLOWS_${call} "${follows}")
    endforeach()
endfunction()

cmake_policy(POP)
