# Writes OUT/index.html and OUT/sw.js from SRC's templates with the build's
# stamp (the start of a SHA-256 over FILES, the page's other files, and the
# two templates), so any change to any of them makes a new build, and
# index.html with the page's scripts and style inside.
#   cmake -DOUT=dir -DSRC=dir -DFILES=a|b|c -DFIRST_SCRIPT=file -DSCRIPT=file -DSTYLE=file -P stamp.cmake
string(REPLACE "|" ";" FILES "${FILES}")
set(all "")
foreach(f ${FILES} ${SRC}/index.html ${SRC}/sw.js)
  file(SHA256 ${f} h)
  string(APPEND all "${h}\n")
endforeach()
string(SHA256 stamp "${all}")
string(SUBSTRING ${stamp} 0 16 VOLTARIX_BUILD)
# The page's scripts (FIRST_SCRIPT and SCRIPT, bundle.cmake's) and style
# (STYLE) go inside index.html, which they must not end early.
function(inside file variable tag)
  file(READ ${file} text)
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "</${tag}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} holds </${tag}, which would end it early inside index.html")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
inside(${FIRST_SCRIPT} VOLTARIX_FIRST_SCRIPT script)
inside(${SCRIPT} VOLTARIX_PAGE_SCRIPT script)
inside(${STYLE} VOLTARIX_PAGE_STYLE style)
configure_file(${SRC}/index.html ${OUT}/index.html @ONLY)
configure_file(${SRC}/sw.js ${OUT}/sw.js @ONLY)
