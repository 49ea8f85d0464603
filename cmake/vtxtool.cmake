# vtxtool: circuits from the command line (render, table, trace, check,
# decode-print, verilog), built on the program's core. Included after the test
# target so that the tests can link the tool's library parts.

file(GLOB VTXTOOL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/programs/vtxtool/*.cpp)
list(FILTER VTXTOOL_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(vtxtool_lib STATIC ${VTXTOOL_SOURCES})
target_include_directories(vtxtool_lib PUBLIC ${PROJECT_SOURCE_DIR}/src/programs/vtxtool)
target_link_libraries(vtxtool_lib PUBLIC voltarix_core ${CMAKE_DL_LIBS})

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

# Every exported circuit simulated by Icarus Verilog must print what
# vtxtool trace prints (tools/setup-debian.sh installs iverilog).
add_executable(verilog_differential ${PROJECT_SOURCE_DIR}/tests/vtxtool/verilog_differential.cpp)
add_test(NAME vtxtool_verilog_differential COMMAND verilog_differential $<TARGET_FILE:vtxtool> 600)
