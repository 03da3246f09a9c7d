# SPDX-License-Identifier: GPL-3.0-or-later
# Installation into the Linux desktop and the Debian package (cpack -G DEB from the build folder,
# or scripts/paquete). Included from src/app, where the executable and TOLVENA_ID are defined.
set(empaque ${PROJECT_SOURCE_DIR}/packaging)
set(generado ${CMAKE_CURRENT_BINARY_DIR}/empaque)
file(MAKE_DIRECTORY ${generado})

# Relocations resolved and made read-only at start, as Debian builds its binaries.
target_link_options(tolvena PRIVATE -Wl,-z,relro,-z,now)
install(TARGETS tolvena RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped as Debian strips: no compiler identification either.
find_program(OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy REQUIRED)
install(CODE "execute_process(COMMAND ${OBJCOPY} --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tolvena\"
                              COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${empaque}/${TOLVENA_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${empaque}/${TOLVENA_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${empaque}/tolvena.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TOLVENA_ID}.svg)

# Every icon size is drawn from the one SVG at build time, the window's own icon too.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(TOLVENA_LADOS_ICONO 32 48 256)
set(piezas)
foreach(lado ${TOLVENA_LADOS_ICONO})
    set(png ${generado}/${lado}/${TOLVENA_ID}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${generado}/${lado}
                       COMMAND ${RSVG_CONVERT} -w ${lado} -h ${lado} -o ${png} ${empaque}/tolvena.svg
                       DEPENDS ${empaque}/tolvena.svg VERBATIM)
    list(APPEND piezas ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${lado}x${lado}/apps)
endforeach()
set_source_files_properties(${generado}/32/${TOLVENA_ID}.png PROPERTIES QT_RESOURCE_ALIAS tolvena-32.png)
# Format 1 keeps no file times, so the binary does not depend on when the icon was drawn.
qt_add_resources(app tolvena PREFIX /icons OPTIONS --format-version 1 FILES ${generado}/32/${TOLVENA_ID}.png)

# Debian keeps manual pages and changelogs compressed, without a time stamp. The manual is in
# English, and in Spanish under es/.
find_program(GZIP gzip REQUIRED)
foreach(par "tolvena.1|man1/tolvena.1.gz" "tolvena.es.1|es/man1/tolvena.1.gz" "changelog|changelog.gz")
    string(REPLACE "|" ";" par ${par})
    list(GET par 0 fuente)
    list(GET par 1 destino)
    get_filename_component(carpeta ${generado}/${destino} DIRECTORY)
    add_custom_command(OUTPUT ${generado}/${destino}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${carpeta}
                       COMMAND ${GZIP} -9nc ${empaque}/${fuente} > ${generado}/${destino}
                       DEPENDS ${empaque}/${fuente} VERBATIM)
    list(APPEND piezas ${generado}/${destino})
endforeach()
add_custom_target(empaque ALL DEPENDS ${piezas})
install(FILES ${generado}/man1/tolvena.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generado}/es/man1/tolvena.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/es/man1)
install(FILES ${generado}/changelog.gz ${empaque}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A reproducible package: every file's time is the last commit's (or SOURCE_DATE_EPOCH as given when
# configuring), which cpack reads from its environment.
set(epoca "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoca)
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE epoca OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
endif()
set(TOLVENA_SOURCE_DATE_EPOCH "${epoca}" CACHE STRING "Time of every file in the package" FORCE)
configure_file(${PROJECT_SOURCE_DIR}/cmake/CPackProyecto.cmake.in ${PROJECT_BINARY_DIR}/CPackProyecto.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProyecto.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvena)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tolvena developers <tolvena@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal list of servers with their IPv4 or IPv6 address and type")
# The synopsis line comes from the summary above; CPack starts each line below with one space.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tolvena keeps a list of servers: the host name, the IPv4 or IPv6 address
the name resolved to and a free-text type. Servers are added by name and
resolved by the system's name service; the list can be searched, copied from,
opened in the browser and checked again. The interface is in Spanish.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/tolvena/tolvena)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the binary links, as dpkg-shlibdeps finds them; Qt's Spanish texts are welcome, and
# so is Qt's Wayland platform, for a native window there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/paquete)
include(CPack)
