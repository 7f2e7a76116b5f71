# SPDX-FileCopyrightText: 2026 The pagetop authors
# SPDX-License-Identifier: MIT
# find_package(pagetop): the imported executables pagetop::pagetop and
# pagetop::pagetop-file, and the function pagetop_add_header_page.
if(CMAKE_VERSION VERSION_LESS 3.18)
    set(pagetop_FOUND FALSE)
    set(pagetop_NOT_FOUND_MESSAGE "pagetop's CMake package needs CMake 3.18 or later, not ${CMAKE_VERSION}")
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/pagetop_add_header_page.cmake)
if(TARGET pagetop::pagetop)
    return() # found before, by another folder
endif()
include(${CMAKE_CURRENT_LIST_DIR}/pagetopTargets.cmake)
foreach(pagetop_program pagetop pagetop-file)
    # Seen from every folder of the build, as when pagetop comes from
    # source: a page rule need not sit in the folder that found the package.
    set_property(TARGET pagetop::${pagetop_program} PROPERTY IMPORTED_GLOBAL TRUE)
    # Which programs a build runs is worth a line, whichever way they came;
    # but QUIET asks for none, as of CMake's own packages.
    if(NOT pagetop_FIND_QUIETLY)
        get_property(pagetop_location TARGET pagetop::${pagetop_program} PROPERTY LOCATION)
        message(STATUS "pagetop: using ${pagetop_location}")
    endif()
endforeach()
unset(pagetop_program)
unset(pagetop_location)
