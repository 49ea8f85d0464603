# Small command-line tools built on the program's core.

# decode_print JOB -o OUT.png: a print job back into the picture it carries.
add_executable(decode_print tools/decode_print.cpp)
target_link_libraries(decode_print PRIVATE voltarix_core)
