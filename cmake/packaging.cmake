# What an installed program brings to a Linux desktop, and its Debian package:
# the desktop entry, the icons (drawn at build time from the emblem in MNT.DAT),
# the AppStream metainfo, the bash completion, the documentation, and CPack's DEB.
#
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
if(QZ_WEB)
  return()
endif()
include(GNUInstallDirs)

set(QZ_DATA_SOURCE "${PROJECT_SOURCE_DIR}/data")
set(QZ_PACKAGE_OUT "${CMAKE_BINARY_DIR}/packaging")
# The glyph cells of the system's emblem, left to right (tools/make_mnt_dat.py).
set(QZ_EMBLEM_CODES "7622")
set(QZ_ICON_SIZES 16 22 24 32 48 64 128 256)

add_executable(make_icons "${PROJECT_SOURCE_DIR}/tools/make_icons.cpp")
target_link_libraries(make_icons PRIVATE PkgConfig::PNG)

set(QZ_ICON_DIR "${QZ_PACKAGE_OUT}/icons")
set(QZ_ICON_FILES "${QZ_ICON_DIR}/hicolor/scalable/apps/qzpresent.svg")
foreach(size IN LISTS QZ_ICON_SIZES)
  list(APPEND QZ_ICON_FILES "${QZ_ICON_DIR}/hicolor/${size}x${size}/apps/qzpresent.png")
endforeach()
add_custom_command(
  OUTPUT ${QZ_ICON_FILES}
  COMMAND make_icons "${PROJECT_SOURCE_DIR}/assets/MNT.DAT" "${QZ_ICON_DIR}" "${QZ_EMBLEM_CODES}"
  DEPENDS make_icons "${PROJECT_SOURCE_DIR}/assets/MNT.DAT"
  COMMENT "Drawing the icons from the emblem in MNT.DAT"
  VERBATIM)

# The manual from its template, its KEYS section from the key table that --help and
# the F1 list read.
add_executable(make_manual "${PROJECT_SOURCE_DIR}/tools/make_manual.cpp"
  "${PROJECT_SOURCE_DIR}/src/frontends/common/key_table.cpp")
target_include_directories(make_manual PRIVATE "${PROJECT_SOURCE_DIR}/src")
set(QZ_MAN_TEMPLATE "${PROJECT_SOURCE_DIR}/docs/qzpresent.1.in")
set(QZ_MAN "${QZ_PACKAGE_OUT}/qzpresent.1")
add_custom_command(
  OUTPUT "${QZ_MAN}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${QZ_PACKAGE_OUT}"
  COMMAND make_manual "${QZ_MAN_TEMPLATE}" "${QZ_MAN}" "${PROJECT_VERSION}"
  DEPENDS make_manual "${QZ_MAN_TEMPLATE}"
  COMMENT "Writing the manual's page"
  VERBATIM)

# Debian wants the manual and the changelog compressed, without a time stamp. The
# package is native (its own upstream), so its changelog is changelog.gz.
find_program(QZ_GZIP gzip REQUIRED)
set(QZ_MAN_GZ "${QZ_PACKAGE_OUT}/qzpresent.1.gz")
set(QZ_CHANGELOG_GZ "${QZ_PACKAGE_OUT}/changelog.gz")
add_custom_command(
  OUTPUT "${QZ_MAN_GZ}" "${QZ_CHANGELOG_GZ}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${QZ_PACKAGE_OUT}"
  COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\" && \"$0\" -9nc \"$3\" > \"$4\"" "${QZ_GZIP}"
          "${QZ_MAN}" "${QZ_MAN_GZ}"
          "${QZ_DATA_SOURCE}/changelog" "${QZ_CHANGELOG_GZ}"
  DEPENDS "${QZ_MAN}" "${QZ_DATA_SOURCE}/changelog"
  COMMENT "Compressing the manual and the changelog"
  VERBATIM)
add_custom_target(desktop_files ALL DEPENDS ${QZ_ICON_FILES} "${QZ_MAN_GZ}" "${QZ_CHANGELOG_GZ}")

install(FILES "${QZ_MAN_GZ}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${QZ_DATA_SOURCE}/qzpresent.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${QZ_DATA_SOURCE}/io.github.qzpresent.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(DIRECTORY "${QZ_ICON_DIR}/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${QZ_DATA_SOURCE}/qzpresent.bash-completion"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME qzpresent)
install(FILES "${QZ_DATA_SOURCE}/copyright" "${QZ_CHANGELOG_GZ}"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}")

if(QZ_BUILD_TESTS)
  add_test(NAME BashCompletion
    COMMAND "${PROJECT_SOURCE_DIR}/tests/packaging/completion_test.sh"
            "${QZ_DATA_SOURCE}/qzpresent.bash-completion" "$<TARGET_FILE:qzpresent>")
  if(TARGET icons_test)
    add_dependencies(icons_test desktop_files)
    target_compile_definitions(icons_test PRIVATE QZ_ICON_DIR="${QZ_ICON_DIR}/hicolor")
  endif()
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qzpresent)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "qzpresent developers <qzpresent@example.org>" CACHE STRING
  "The Debian package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "self-running presentation of a 1990s PC-9801 station guide system")
set(CPACK_PACKAGE_DESCRIPTION
  "qzpresent brings back a self-running presentation of the early 1990s: the
proposal of a sightseeing guidance system for railway stations. It ran under
MS-DOS on a PC-9801 with 640 x 400 16-colour graphics, the 80 x 25 kanji text
plane, a mouse and the beeper; qzpresent runs it line for line over its own
stand-in for that machine.

It shows the presentation in a window (fullscreen, scaled with sharp pixels),
loops it unattended as a kiosk, runs it headless on an emulated clock for
tests, or exports every step's picture, the sound, a contact sheet and a
handout PDF.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The export's handout and the presenter's notes draw Japanese text through fontconfig:
# without a CJK font it would be boxes (the export refuses to write it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_QZ_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/strip_package.cmake")
include(CPack)
