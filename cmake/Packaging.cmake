# The Debian package: `cmake --build build --target package` writes lomira21_<version>_<arch>.deb
# with both programs, the desktop entry and icon, the manual and the example with its rain.
include(GNUInstallDirs)

# Read-only data of the installation (<prefix>/share/lomira21, found by the programs next to
# their bin folder): the manual, and the example project with the measured rain side by side,
# because the gauge names its rain file relative to the project folder.
install(DIRECTORY docs/hilfe/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lomira21/hilfe)
install(DIRECTORY examples/Kleinstadt examples/Regen DESTINATION ${CMAKE_INSTALL_DATADIR}/lomira21/beispiele)
install(FILES examples/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/lomira21/beispiele)

# The read-only defaults: the program-wide hydrograph lists a new project writes for a user
# who has none yet, made by the command-line tool itself so that they match the program.
set(LOMIRA_DEFAULTS_DIR ${CMAKE_BINARY_DIR}/defaults)
add_custom_command(
  OUTPUT ${LOMIRA_DEFAULTS_DIR}/lomira21/TWGanglinien.XML ${LOMIRA_DEFAULTS_DIR}/lomira21/FWGanglinien.XML
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${LOMIRA_DEFAULTS_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LOMIRA_DEFAULTS_DIR}/projekt
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${LOMIRA_DEFAULTS_DIR}
          $<TARGET_FILE:lomira21-cli> new ${LOMIRA_DEFAULTS_DIR}/projekt/Neu.L21
  DEPENDS lomira21-cli
  COMMENT "Vorgaben der Installation (Ganglinien)")
add_custom_target(lomira_defaults ALL DEPENDS ${LOMIRA_DEFAULTS_DIR}/lomira21/TWGanglinien.XML)
install(FILES ${LOMIRA_DEFAULTS_DIR}/lomira21/TWGanglinien.XML ${LOMIRA_DEFAULTS_DIR}/lomira21/FWGanglinien.XML
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lomira21)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lomira21)
set(CPACK_PACKAGE_VENDOR "Lomira21")
set(CPACK_PACKAGE_CONTACT "Lomira21 <lomira21@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Nachweis von Misch- und Niederschlagswassereinleitungen")
set(CPACK_PACKAGE_DESCRIPTION "Zeichnung, Bemessung und Langzeitsimulation von Entwässerungssystemen \
mit Gewässernachweis: Programm lomira21 und Kommandozeilenwerkzeug lomira21-cli, Handbuch und \
Beispielprojekt mit gemessener Regenreihe.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Dependencies from the shared libraries the programs link (dpkg-shlibdeps), plus the Qt
# platform plugin, which is loaded at run time and therefore not seen by shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The drawings use the Liberation faces in place of Arial, Times New Roman and Courier New, and the
# component icons are lettered in DejaVu Sans Condensed: without them a drawing would look
# different on every machine.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, fonts-liberation2, fonts-dejavu-extra")
set(CPACK_STRIP_FILES ON)
include(CPack)
