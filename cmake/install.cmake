# Where `cmake --install` and the Debian package put the program: the editor as bin/velk-ide, the
# desktop entry, its icon in the hicolor theme and the AppStream metainfo, and under
# share/velk-ide/demo a workspace to copy, with the stand-in compiler as its VELK.EXE.
include(GNUInstallDirs)
# make package builds the editor and the stand-in compiler only, not every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(VELK_APP_ID org.tessivo.velkide)
set(VELK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/velk-ide)

install(PROGRAMS $<TARGET_FILE:velk_ide> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME velk-ide)
install(PROGRAMS $<TARGET_FILE:velk_compiler> DESTINATION ${VELK_DATA_DIR}/demo RENAME VELK.EXE)
file(GLOB VELK_DEMO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*)
install(FILES ${VELK_DEMO_FILES} DESTINATION ${VELK_DATA_DIR}/demo)

install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${VELK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${VELK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 64 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/icons/${size}x${size}/velk-ide.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velk-ide)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "VELK IDE developers <velk-ide@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the event scripts of a role-playing game server")
set(CPACK_PACKAGE_DESCRIPTION "Each script lives in a window of its own inside one main window; F5\n\
test-compiles the active script with the game's script compiler and selects the\n\
line of the first error. A stand-in compiler and a demo workspace are included.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The libraries come from dpkg-shlibdeps. Beside them the program needs Qt's X11 platform plugin,
# which it loads at run time, and the metric-compatible faces for the "Arial" and "Courier New"
# that its layouts are designed in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
include(CPack)
