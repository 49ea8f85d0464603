# Small command-line tools built on the program's core.

# decode_print JOB -o OUT.png: a print job back into the picture it carries.
add_executable(decode_print tools/decode_print.cpp)
target_link_libraries(decode_print PRIVATE voltarix_core)

# The program's own print job must read back (needs the headless program).
if(TARGET voltarix-headless)
  enable_testing()
  add_test(NAME decode_print_reads_a_printed_screen
    COMMAND ${CMAKE_COMMAND} -DHEADLESS=$<TARGET_FILE:voltarix-headless>
            -DDECODE=$<TARGET_FILE:decode_print> -DWORK=${CMAKE_BINARY_DIR}/decode_print_check
            -P ${CMAKE_CURRENT_LIST_DIR}/decode_print_check.cmake)
endif()

# The folders of src/ are one-way layers: nothing includes a folder above it.
enable_testing()
add_test(NAME source_layers_include_only_downward
  COMMAND ${PROJECT_SOURCE_DIR}/tools/check_layers.sh ${PROJECT_SOURCE_DIR}/src)
