# cmake -DIN=icon.png -DOUT=window_icon.cpp -P embed_icon.cmake
# Writes the PNG's bytes as the array the desktop platform sets as its
# window icon (declared in src/platform/sdl_platform.h).
file(READ ${IN} bytes HEX)
string(LENGTH "${bytes}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n  " bytes "${bytes}")
file(WRITE ${OUT} "// Generated from ${IN} by cmake/embed_icon.cmake.\n"
  "#include <cstddef>\n#include <cstdint>\n\n"
  "namespace vtx {\n"
  "extern const uint8_t WINDOW_ICON_PNG[] = {\n  ${bytes}\n};\n"
  "extern const size_t WINDOW_ICON_PNG_SIZE = ${size};\n"
  "}  // namespace vtx\n")
