# Writes OUT/index.html and OUT/sw.js from SRC's templates with the build's
# stamp (the start of a SHA-256 over FILES, the page's other files, and the
# two templates), so any change to any of them makes a new build, and
# index.html with the page's scripts (SCRIPT) and style (STYLE) inside.
#   cmake -DOUT=dir -DSRC=dir -DFILES=a|b|c -DSCRIPT=file -DSTYLE=file -P stamp.cmake
string(REPLACE "|" ";" FILES "${FILES}")
set(all "")
foreach(f ${FILES} ${SRC}/index.html ${SRC}/sw.js)
  file(SHA256 ${f} h)
  string(APPEND all "${h}\n")
endforeach()
string(SHA256 stamp "${all}")
string(SUBSTRING ${stamp} 0 16 VOLTARIX_BUILD)
# The page's scripts (SCRIPT, bundle.cmake's) and style (STYLE) go inside
# index.html, which they must not end early.
file(READ ${SCRIPT} VOLTARIX_PAGE_SCRIPT)
file(READ ${STYLE} VOLTARIX_PAGE_STYLE)
string(TOLOWER "${VOLTARIX_PAGE_SCRIPT}" lower)
string(FIND "${lower}" "</script" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds </script, which would end it early inside index.html")
endif()
string(TOLOWER "${VOLTARIX_PAGE_STYLE}" lower)
string(FIND "${lower}" "</style" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${STYLE} holds </style, which would end it early inside index.html")
endif()
configure_file(${SRC}/index.html ${OUT}/index.html @ONLY)
configure_file(${SRC}/sw.js ${OUT}/sw.js @ONLY)
