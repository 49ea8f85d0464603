# Writes OUT/index.html and OUT/sw.js from SRC's templates with the build's
# stamp (the start of a SHA-256 over FILES, the page's other files, and the
# two templates), so any change to any of them makes a new build.
#   cmake -DOUT=dir -DSRC=dir -DFILES=a|b|c -P stamp.cmake
string(REPLACE "|" ";" FILES "${FILES}")
set(all "")
foreach(f ${FILES} ${SRC}/index.html ${SRC}/sw.js)
  file(SHA256 ${f} h)
  string(APPEND all "${h}\n")
endforeach()
string(SHA256 stamp "${all}")
string(SUBSTRING ${stamp} 0 16 VOLTARIX_BUILD)
configure_file(${SRC}/index.html ${OUT}/index.html @ONLY)
configure_file(${SRC}/sw.js ${OUT}/sw.js @ONLY)
