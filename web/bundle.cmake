# Writes OUT, the page's own scripts (FILES, in the order they run) as the
# one file the browser loads: strict, as each of them is.
#   cmake -DOUT=file -DFILES=a|b|c -P bundle.cmake
string(REPLACE "|" ";" FILES "${FILES}")
set(all "'use strict';\n")
foreach(f ${FILES})
  file(READ ${f} text)
  get_filename_component(n ${f} NAME)
  string(APPEND all "\n// ---- ${n}\n${text}")
endforeach()
file(WRITE ${OUT} "${all}")
