# vtxtool: circuits from the command line (render, table, trace, check,
# decode-print, verilog), built on the program's core. Included after the test
# target so that the tests can link the tool's library parts.

file(GLOB VTXTOOL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/programs/vtxtool/*.cpp)
list(FILTER VTXTOOL_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(vtxtool_lib STATIC ${VTXTOOL_SOURCES})
target_include_directories(vtxtool_lib PUBLIC ${PROJECT_SOURCE_DIR}/src/programs/vtxtool)
# PDF pictures are drawn by cairo with fonts found by fontconfig, .svgz
# compressed by zlib (Debian's libcairo2-dev, libfontconfig-dev, zlib1g-dev);
# the native code for long runs of ticks is loaded with dlopen.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(ZLIB REQUIRED)
target_link_libraries(vtxtool_lib PUBLIC voltarix_core PkgConfig::CAIRO PkgConfig::FONTCONFIG ZLIB::ZLIB
                      ${CMAKE_DL_LIBS})

add_executable(vtxtool ${PROJECT_SOURCE_DIR}/src/programs/vtxtool/main.cpp)
target_link_libraries(vtxtool PRIVATE vtxtool_lib)
# The tool finds VOLTARIX.BMP beside itself, like the program.
if(TARGET artwork_copy)
  add_dependencies(vtxtool artwork_copy)
endif()

install(TARGETS vtxtool RUNTIME DESTINATION bin)

if(TARGET voltarix_tests)
  target_link_libraries(voltarix_tests PRIVATE vtxtool_lib)
endif()

enable_testing()
if(TARGET voltarix-headless AND TARGET decode_print)
  add_test(NAME vtxtool_end_to_end
    COMMAND ${PROJECT_SOURCE_DIR}/tests/vtxtool/e2e.sh $<TARGET_FILE:vtxtool> ${PROJECT_SOURCE_DIR}
            $<TARGET_FILE:voltarix-headless> $<TARGET_FILE:decode_print>)
else()
  add_test(NAME vtxtool_end_to_end
    COMMAND ${PROJECT_SOURCE_DIR}/tests/vtxtool/e2e.sh $<TARGET_FILE:vtxtool> ${PROJECT_SOURCE_DIR})
endif()

# The files vtxtool writes: refused when protected, a folder or an input;
# never half written.
if(TARGET voltarix-headless)
  add_test(NAME vtxtool_outputs
    COMMAND ${PROJECT_SOURCE_DIR}/tests/vtxtool/outputs.sh $<TARGET_FILE:vtxtool> ${PROJECT_SOURCE_DIR}
            $<TARGET_FILE:voltarix-headless>)
else()
  add_test(NAME vtxtool_outputs
    COMMAND ${PROJECT_SOURCE_DIR}/tests/vtxtool/outputs.sh $<TARGET_FILE:vtxtool> ${PROJECT_SOURCE_DIR})
endif()


# The ways a class folder or an expected table once fooled or hung check.
add_test(NAME vtxtool_grading_hardening
  COMMAND ${PROJECT_SOURCE_DIR}/tests/vtxtool/grading_hardening.sh $<TARGET_FILE:vtxtool> ${PROJECT_SOURCE_DIR})

# SVG and PDF pictures rasterised by librsvg and poppler must be render's
# PNG, pixel for pixel; WaveDrom JSON drawn by WaveDrom's own tool (from npm,
# installed into the build folder) must show trace's values.
add_test(NAME vtxtool_vector_pictures
  COMMAND ${PROJECT_SOURCE_DIR}/tests/vector/e2e.sh $<TARGET_FILE:vtxtool> ${PROJECT_SOURCE_DIR})
add_test(NAME vtxtool_wavedrom
  COMMAND ${PROJECT_SOURCE_DIR}/tests/wavedrom/check.sh $<TARGET_FILE:vtxtool> ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})

# The course set (tests/vtxtool/course) and random circuits exported and
# simulated by Icarus Verilog, all of the course and a quarter of the random
# ones also by Verilator in one build, must print what vtxtool trace prints
# (tools/setup-debian.sh installs both): 600 circuits, seed 17, 150 in
# Verilator.
add_executable(verilog_differential ${PROJECT_SOURCE_DIR}/tests/vtxtool/verilog_differential.cpp)
add_test(NAME vtxtool_verilog_differential
  COMMAND verilog_differential $<TARGET_FILE:vtxtool> 600 17 150 --course ${PROJECT_SOURCE_DIR}/tests/vtxtool/course)
