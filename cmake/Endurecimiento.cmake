# SPDX-License-Identifier: GPL-3.0-or-later
# The compiler's hardening as Debian builds its packages: the flags dpkg-buildflags gives, less
# the optimisation and debug ones the build type sets, and the CET protection Debian turns on for
# amd64. Build paths are mapped away, so two builds in two folders give the same bytes.
option(TOLVENA_ENDURECER "Build with the distribution's hardening flags" ON)

add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
# _FORTIFY_SOURCE needs the optimiser: a Debug build would only warn. The sanitizers do not take it:
# fortified calls go past their checks.
if(TOLVENA_ENDURECER AND DPKG_BUILDFLAGS AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT TOLVENA_BUILD_FUZZ
   AND NOT TOLVENA_SANITIZE)
    foreach(tipo CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${DPKG_BUILDFLAGS} --get ${tipo} OUTPUT_VARIABLE valor
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(valor UNIX_COMMAND "${valor}")
        list(FILTER valor EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
        set(endurecido_${tipo} ${valor})
    endforeach()
    add_compile_options(${endurecido_CPPFLAGS} ${endurecido_CXXFLAGS})
    include(CheckCXXCompilerFlag)
    check_cxx_compiler_flag(-fcf-protection TOLVENA_CF_PROTECTION)
    if(TOLVENA_CF_PROTECTION)
        add_compile_options(-fcf-protection)
    endif()
    add_link_options(${endurecido_LDFLAGS})
    message(STATUS "Hardening: ${endurecido_CPPFLAGS} ${endurecido_CXXFLAGS} ${endurecido_LDFLAGS}")
endif()
