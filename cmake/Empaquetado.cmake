# Installation into the Linux desktop and the Debian package (cpack -G DEB from the build folder,
# or scripts/paquete). Included from src/app, where the executable and TOLVENA_ID are defined.
set(empaque ${PROJECT_SOURCE_DIR}/packaging)
set(generado ${CMAKE_CURRENT_BINARY_DIR}/empaque)
file(MAKE_DIRECTORY ${generado})

# Relocations resolved and made read-only at start, as Debian builds its binaries.
target_link_options(tolvena PRIVATE -Wl,-z,relro,-z,now)
install(TARGETS tolvena RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${empaque}/${TOLVENA_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${empaque}/${TOLVENA_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${empaque}/tolvena.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TOLVENA_ID}.svg)
install(FILES ${empaque}/tolvena-32.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME ${TOLVENA_ID}.png)

# The larger icons are drawn from the SVG at build time; without rsvg-convert only the two above go.
find_program(RSVG_CONVERT rsvg-convert)
set(piezas)
if(RSVG_CONVERT)
    foreach(lado 48 256)
        set(png ${generado}/${lado}/${TOLVENA_ID}.png)
        add_custom_command(OUTPUT ${png}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${generado}/${lado}
                           COMMAND ${RSVG_CONVERT} -w ${lado} -h ${lado} -o ${png} ${empaque}/tolvena.svg
                           DEPENDS ${empaque}/tolvena.svg VERBATIM)
        list(APPEND piezas ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${lado}x${lado}/apps)
    endforeach()
endif()

# Debian keeps manual pages and changelogs compressed, without a time stamp.
find_program(GZIP gzip REQUIRED)
foreach(par "tolvena.1|tolvena.1.gz" "changelog|changelog.gz")
    string(REPLACE "|" ";" par ${par})
    list(GET par 0 fuente)
    list(GET par 1 destino)
    add_custom_command(OUTPUT ${generado}/${destino}
                       COMMAND ${GZIP} -9nc ${empaque}/${fuente} > ${generado}/${destino}
                       DEPENDS ${empaque}/${fuente} VERBATIM)
    list(APPEND piezas ${generado}/${destino})
endforeach()
add_custom_target(empaque ALL DEPENDS ${piezas})
install(FILES ${generado}/tolvena.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generado}/changelog.gz ${empaque}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvena)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tolvena developers <tolvena@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal list of servers with their IPv4 address and type")
# The synopsis line comes from the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tolvena keeps a list of servers: the host name, the IPv4 address the name
 resolved to and a free-text type. Servers are added by name and resolved by
 the system's name service; the list can be searched, copied from, opened in
 the browser and checked again. The interface is in Spanish.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/tolvena/tolvena)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the binary links, as dpkg-shlibdeps finds them; Qt's Spanish texts are welcome.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/paquete)
include(CPack)
