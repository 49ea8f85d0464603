# The desktop program `voltarix` (an SDL2 window), its installation, its
# Debian package and its tests. The top-level CMakeLists.txt includes this
# file when VOLTARIX_DESKTOP is on, after the voltarix_core target exists.

find_package(SDL2 CONFIG QUIET)
if(NOT TARGET SDL2::SDL2)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(VOLTARIX_SDL2 QUIET IMPORTED_TARGET sdl2)
    if(VOLTARIX_SDL2_FOUND)
      add_library(SDL2::SDL2 ALIAS PkgConfig::VOLTARIX_SDL2)
    endif()
  endif()
endif()
if(NOT TARGET SDL2::SDL2)
  message(FATAL_ERROR "The desktop program needs SDL2 (Debian: libsdl2-dev). "
                      "Configure with -DVOLTARIX_DESKTOP=OFF to build without it.")
endif()

# The window's icon is the installed one, built into the program (it must
# not depend on where the icon theme lies).
set(VOLTARIX_ICON_PNG ${PROJECT_SOURCE_DIR}/assets/voltarix.png)
set(VOLTARIX_ICON_CPP ${CMAKE_CURRENT_BINARY_DIR}/generated/window_icon.cpp)
add_custom_command(OUTPUT ${VOLTARIX_ICON_CPP}
  COMMAND ${CMAKE_COMMAND} -DIN=${VOLTARIX_ICON_PNG} -DOUT=${VOLTARIX_ICON_CPP}
          -P ${PROJECT_SOURCE_DIR}/cmake/embed_icon.cmake
  DEPENDS ${VOLTARIX_ICON_PNG} ${PROJECT_SOURCE_DIR}/cmake/embed_icon.cmake)

# The platform on its own, so that its tests link it without the program's main.
add_library(voltarix_sdl STATIC ${VOLTARIX_DESKTOP_SOURCES} ${VOLTARIX_ICON_CPP})
target_link_libraries(voltarix_sdl PUBLIC voltarix_core SDL2::SDL2)

add_executable(voltarix ${PROJECT_SOURCE_DIR}/src/programs/main_desktop.cpp)
target_link_libraries(voltarix PRIVATE voltarix_sdl)

# ---- Installation --------------------------------------------------------
include(GNUInstallDirs)
install(TARGETS voltarix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for its artwork in VOLTARIX_DATADIR, which is
# CMAKE_INSTALL_PREFIX/share/voltarix.
install(FILES ${PROJECT_SOURCE_DIR}/assets/VOLTARIX.BMP DESTINATION share/voltarix)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/voltarix.desktop DESTINATION share/applications)
# The circuit file type (*.vtx, any case), named by the desktop entry. After
# `cmake --install` to a prefix the desktop does not watch by itself, run
#   update-mime-database PREFIX/share/mime
#   update-desktop-database PREFIX/share/applications
# (the Debian package does it in its postinst and postrm).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/voltarix-mime.xml DESTINATION share/mime/packages
        RENAME voltarix.xml)
if(EXISTS ${PROJECT_SOURCE_DIR}/assets/voltarix.png)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/voltarix.png DESTINATION share/icons/hicolor/64x64/apps)
endif()
# Manual pages are installed compressed.
find_program(VOLTARIX_GZIP gzip)
if(VOLTARIX_GZIP)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/voltarix.6.gz
    COMMAND ${VOLTARIX_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/voltarix.6 > ${CMAKE_CURRENT_BINARY_DIR}/voltarix.6.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/voltarix.6)
  add_custom_target(voltarix_man ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/voltarix.6.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/voltarix.6.gz DESTINATION share/man/man6)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/voltarix.6 DESTINATION share/man/man6)
endif()

# ---- Debian package (cpack -G DEB in the build folder) -------------------
# The package installs exactly where the program was built to look, so build
# a package with -DCMAKE_INSTALL_PREFIX=/usr.
set(CPACK_PACKAGE_NAME voltarix)
set(CPACK_PACKAGE_VENDOR "Voltarix developers")
set(CPACK_PACKAGE_CONTACT "Voltarix developers <voltarix@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive simulator of small digital logic circuits")
set(CPACK_PACKAGE_DESCRIPTION "Voltarix places gates, flip-flops, latches, buttons and clocks on one \
screen, wires them with the mouse and shows every logic level live: green is true, red is false.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://voltarix.invalid/")
set(CPACK_STRIP_FILES ON)
foreach(script postinst postrm)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/${script}.in ${CMAKE_CURRENT_BINARY_DIR}/debian/${script}
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                 WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# ---- Tests ---------------------------------------------------------------
enable_testing()
if(NOT TARGET GTest::gtest_main)
  find_package(GTest QUIET)
endif()
file(GLOB VOLTARIX_DESKTOP_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/desktop/*_test.cpp)
if(TARGET GTest::gtest_main AND VOLTARIX_DESKTOP_TEST_SOURCES)
  # They open their window on SDL's dummy display and sound on its disk
  # driver, so they need no X server and no sound card.
  add_executable(voltarix_desktop_tests ${VOLTARIX_DESKTOP_TEST_SOURCES})
  target_link_libraries(voltarix_desktop_tests PRIVATE voltarix_sdl GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(voltarix_desktop_tests DISCOVERY_TIMEOUT 60)
endif()

# The real program in a real X server, driven by real X input events.
find_program(VOLTARIX_XVFB Xvfb)
find_program(VOLTARIX_XDOTOOL xdotool)
find_program(VOLTARIX_IMPORT import)
find_program(VOLTARIX_COMPARE compare)
if(VOLTARIX_XVFB AND VOLTARIX_XDOTOOL AND VOLTARIX_IMPORT AND VOLTARIX_COMPARE AND TARGET voltarix-headless)
  add_test(NAME desktop_e2e_xvfb
    COMMAND ${PROJECT_SOURCE_DIR}/tests/desktop/e2e_xvfb.sh
            $<TARGET_FILE:voltarix> $<TARGET_FILE:voltarix-headless> ${PROJECT_SOURCE_DIR}/assets/VOLTARIX.BMP)
  set_tests_properties(desktop_e2e_xvfb PROPERTIES TIMEOUT 300)
  # The X server killed under the window program: a termination like SIGTERM.
  add_test(NAME desktop_display_lost
    COMMAND ${PROJECT_SOURCE_DIR}/tests/desktop/display_lost.sh
            $<TARGET_FILE:voltarix> ${PROJECT_SOURCE_DIR}/assets/VOLTARIX.BMP)
  set_tests_properties(desktop_display_lost PROPERTIES TIMEOUT 300)
else()
  message(STATUS "Desktop end-to-end test off: it needs Xvfb, xdotool and ImageMagick (import, compare)")
endif()
# The window under a real window manager, on four screen sizes.
find_program(VOLTARIX_OPENBOX openbox)
if(VOLTARIX_XVFB AND VOLTARIX_XDOTOOL AND VOLTARIX_IMPORT AND VOLTARIX_COMPARE AND VOLTARIX_OPENBOX)
  add_test(NAME desktop_window_fit_xvfb
    COMMAND ${PROJECT_SOURCE_DIR}/tests/desktop/window_fit_xvfb.sh $<TARGET_FILE:voltarix> ${PROJECT_SOURCE_DIR}/assets/VOLTARIX.BMP)
  set_tests_properties(desktop_window_fit_xvfb PROPERTIES TIMEOUT 300)
else()
  message(STATUS "Window fit test off: it needs Xvfb, xdotool, ImageMagick and openbox")
endif()

# `cmake --install` puts the program, its entry and its file type in place.
add_test(NAME install_puts_file_type_in_place
  COMMAND ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh ${CMAKE_BINARY_DIR})

# A stand-in program that uses only the platform, for trying it by hand and
# for measuring it alone (tools/measure_idle_cpu.sh).
add_executable(voltarix_platform_demo EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/desktop/platform_demo.cpp)
target_link_libraries(voltarix_platform_demo PRIVATE voltarix_sdl)
