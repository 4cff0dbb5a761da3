# Installing like a desktop program (cmake --install) and the Debian package (cpack -G DEB):
# the program, its help text, its icon in the sizes the icon theme asks for, and the entry
# that puts it into the desktop's menu.

set(SKELMAR_HELP_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/skelmar)
set(skelmar_help_full_dir ${CMAKE_INSTALL_FULL_DATADIR}/skelmar)
if(WIN32)
  # On Windows the help text goes beside the program, where it has always been.
  set(SKELMAR_HELP_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
  set(skelmar_help_full_dir ${CMAKE_INSTALL_FULL_BINDIR})
endif()

# Where an installed program finds its help text: the configured data folder, and the same
# folder seen from the program's own, so a package (always /usr) or a moved prefix works too.
file(RELATIVE_PATH skelmar_help_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${skelmar_help_full_dir})
target_compile_definitions(skelmar_help PRIVATE
  SKELMAR_DATA_DIR_FROM_BIN="${skelmar_help_from_bin}"
  SKELMAR_INSTALLED_DATA_DIR="${skelmar_help_full_dir}")

install(TARGETS skelmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/Skelmar.txt DESTINATION ${SKELMAR_HELP_INSTALL_DIR})

if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  # The icon theme's PNGs, drawn at build time by the program's own icon code.
  set(SKELMAR_ICON_SIZES 16 32 48 64 128 256)
  add_executable(skelmar_make_icon_pngs ${CMAKE_SOURCE_DIR}/tools/make_icon_pngs.cpp)
  target_link_libraries(skelmar_make_icon_pngs PRIVATE skelmar_shell Qt6::Gui)
  set(icon_root ${CMAKE_BINARY_DIR}/icons/hicolor)
  set(icon_files)
  foreach(size ${SKELMAR_ICON_SIZES})
    list(APPEND icon_files ${icon_root}/${size}x${size}/apps/skelmar.png)
  endforeach()
  add_custom_command(OUTPUT ${icon_files}
    # A sanitized build's leak report would only be about the font machinery.
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:skelmar_make_icon_pngs> ${icon_root} ${SKELMAR_ICON_SIZES}
    DEPENDS skelmar_make_icon_pngs
    COMMENT "Drawing the icon theme's PNGs")
  add_custom_target(skelmar_icons ALL DEPENDS ${icon_files})
  install(DIRECTORY ${icon_root} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${CMAKE_SOURCE_DIR}/data/skelmar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

set(CPACK_PACKAGE_NAME skelmar)
set(CPACK_PACKAGE_VENDOR "Skelmar developers")
set(CPACK_PACKAGE_CONTACT "Skelmar developers <skelmar@skelmar.example.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lobby for GTA2 network games")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Players meet in one IRC channel, see the games others host with their GTA2 release, "
  "country and ping, and join one with a double-click; GTA2 runs under Wine.")
set(CPACK_PACKAGE_HOMEPAGE_URL "http://www.skelmar.example.net/")
if(NOT WIN32)
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The linked libraries (Qt 6 among them) come from dpkg-shlibdeps; Qt's X11 platform plugin
# is loaded at run time, so no linker sees it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's TLS plugin loads OpenSSL at run time for encrypted lobby connections.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libssl3")
# Wine runs GTA2, aplay plays the alert voices, xdg-mime finds the desktop's text viewer for
# the help, the system's certificate authorities vouch for an encrypted lobby's server, and
# Qt's Wayland plugin puts the window on a Wayland desktop itself (without it Qt goes through
# Xwayland): without them the lobby still works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wine, alsa-utils, xdg-utils, ca-certificates, qt6-wayland")
include(CPack)
