#!/usr/bin/env bash
# `cmake --install` into a scratch prefix puts the program, its desktop entry
# and its circuit file type in place; the type's XML is valid, the entry names
# the type, and once the MIME database is built there a circuit file is known
# as that type whatever the case of its name.
#   check_install.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || fail "cmake --install: $(cat "$prefix/install.log")"
type=application/x-voltarix-circuit
mime=$prefix/share/mime/packages/voltarix.xml
entry=$prefix/share/applications/voltarix.desktop
for f in bin/voltarix share/voltarix/VOLTARIX.BMP share/applications/voltarix.desktop \
         share/mime/packages/voltarix.xml; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done
grep -qx "MimeType=$type;" "$entry" || fail "the desktop entry does not name $type"
grep -q "^Exec=voltarix %f$" "$entry" || fail "the desktop entry does not pass the file"
grep -q "<mime-type type=\"$type\">" "$mime" || fail "the MIME package does not define $type"
if command -v xmllint >/dev/null; then
  xmllint --noout "$mime" || fail "the MIME package is not well-formed XML"
  echo "ok: the MIME package is well-formed"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate"
fi
if command -v update-mime-database >/dev/null; then
  out=$(XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime" 2>&1) || fail "update-mime-database: $out"
  [ -z "$out" ] || fail "update-mime-database complains: $out"
  # weight:type:glob, and no "cs" flag: matched without regard to case.
  grep -qx "50:$type:\*\.vtx" "$prefix/share/mime/globs2" ||
    fail "globs2: $(grep voltarix "$prefix/share/mime/globs2")"
  echo "ok: update-mime-database reads it: *.vtx, any case"
  if command -v gio >/dev/null; then
    printf '1\r\n12\t200\t100\t-1\t-1\t-1\r\n' >"$prefix/ADDER.VTX"
    cp "$prefix/ADDER.VTX" "$prefix/adder.vtx"
    for f in ADDER.VTX adder.vtx; do
      got=$(XDG_DATA_DIRS="$prefix/share" XDG_DATA_HOME="$prefix/none" \
            gio info -a standard::content-type "$prefix/$f" 2>/dev/null | awk '/content-type/ { print $2 }')
      [ "$got" = "$type" ] || fail "gio knows $f as '$got', not $type"
    done
    echo "ok: gio knows ADDER.VTX and adder.vtx as $type"
  fi
fi
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$prefix/share/applications" || fail "update-desktop-database"
  grep -q "^$type=voltarix.desktop;" "$prefix/share/applications/mimeinfo.cache" ||
    fail "mimeinfo.cache: $(cat "$prefix/share/applications/mimeinfo.cache")"
fi
echo "install: all passed"
