# Installation as a desktop program (programs, menu entry, icons, manual pages, completion) and
# the Debian package built from the same rules. The version comes from project() alone.
include(GNUInstallDirs)

set(KUVANE_PACKAGE_MAINTAINER "KUVANE maintainers <maintainers@users.noreply.c-seed-b812b206.example>"
    CACHE STRING "Maintainer field of the Debian package")

# Manual pages carry the project version; Debian ships them compressed with gzip -9n (no name
# or time stamp inside, so the package is the same from one build to the next). A page written
# at build time (kuvane-batch.1, below) is configured before; the others here.
function(kuvane_man_page page)
  set(page_out ${PROJECT_BINARY_DIR}/man/${page})
  if(NOT page STREQUAL "kuvane-batch.1")
    configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${page_out} @ONLY)
  endif()
  add_custom_command(
    OUTPUT ${page_out}.gz
    COMMAND gzip -9n -c ${page_out} > ${page_out}.gz
    DEPENDS ${page_out}
    COMMENT "Compressing manual page ${page}"
    VERBATIM)
  add_custom_target(kuvane_man_${page} ALL DEPENDS ${page_out}.gz)
  install(FILES ${page_out}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

if(TARGET kuvane)
  install(TARGETS kuvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/data/kuvane.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The PNG is rendered from the SVG once and kept in the tree:
  #   rsvg-convert -w 48 -h 48 data/icons/kuvane.svg -o data/icons/48x48/kuvane.png
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/kuvane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/48x48/kuvane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
  kuvane_man_page(kuvane.1)
endif()

if(TARGET kuvane-batch)
  install(TARGETS kuvane-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # kuvane-batch's manual page and completion: their templates with the passes' parts written
  # from the command table.
  set(man_template ${PROJECT_BINARY_DIR}/man/kuvane-batch.1.in)
  configure_file(${PROJECT_SOURCE_DIR}/man/kuvane-batch.1.in ${man_template} @ONLY)
  set(man_page ${PROJECT_BINARY_DIR}/man/kuvane-batch.1)
  set(completion_template ${PROJECT_SOURCE_DIR}/completion/kuvane-batch.in)
  set(completion ${PROJECT_BINARY_DIR}/completion/kuvane-batch)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/completion)
  add_custom_command(
    OUTPUT ${man_page} ${completion}
    COMMAND kuvane-pass-docs ${man_template} ${man_page} ${completion_template} ${completion}
    DEPENDS kuvane-pass-docs ${man_template} ${completion_template}
    COMMENT "Writing the passes into kuvane-batch's manual page and completion"
    VERBATIM)
  add_custom_target(kuvane_batch_docs ALL DEPENDS ${man_page} ${completion})
  kuvane_man_page(kuvane-batch.1)
  install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# Debian package: cmake --build <build> --target package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kuvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KUVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KUVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "normalise Japanese Shift-JIS text files")
set(CPACK_PACKAGE_DESCRIPTION
    "KUVANE converts Japanese text files written in Shift-JIS (code page 932).
Open a file, apply conversions to a working copy, look at the result in a
read-only viewer and save it. The conversions cover full-width and half-width
hiragana, katakana, Latin letters, digits and symbols, seven fixed symbol
groups, letter case, katakana and hiragana, tab expansion, the exchange of
tabs and commas, and the deletion of empty lines, blank lines and lines that
begin with strings of two stored lists. A PIN-keyed command encrypts or
restores any file in place.

kuvane-batch runs the same conversions from the command line, byte for byte,
for scripts, pipelines and large files.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps finds the libraries (libgit2 for kuvane-batch among them); what the window
# loads without linking is named here:
# the Japanese fonts its dialogs are drawn with and Qt's Japanese translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET kuvane)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, qt6-translations-l10n")
endif()
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")
include(CPack)
