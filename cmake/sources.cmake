# The one list of the program's sources, read by the native build (the
# top-level CMakeLists.txt) and by the browser build (web/CMakeLists.txt).
# Paths are relative to the repository root; VOLTARIX_ROOT must be set.

set(VOLTARIX_VERSION 1.0.0)

# Everything above the machine, and the parts of the machine that are the
# same on every platform: both builds compile these.
set(VOLTARIX_PORTABLE_SOURCES
  src/model/circuit.cpp src/model/logic.cpp src/model/levelised.cpp src/model/undo.cpp src/model/evaluation_order.cpp
  src/platform/services.cpp src/platform/cp437.cpp src/platform/compose.cpp
  src/platform/key_table.cpp src/platform/input_core.cpp src/platform/picture_fit.cpp
  src/platform/core_platform.cpp src/platform/refusal.cpp
  src/display/screen.cpp src/display/text.cpp src/display/artwork.cpp src/display/windows.cpp
  src/display/drawing.cpp src/display/palette.cpp
  src/io/circuit_file.cpp src/io/circuit_check.cpp src/io/printer_port.cpp src/io/print_decode.cpp
  src/io/print_page.cpp src/io/durable_file.cpp src/io/journal_shared.cpp
  src/ui/dialogs.cpp src/ui/menus.cpp src/ui/help_about.cpp src/ui/file_name_dialog.cpp
  src/ui/printing.cpp src/ui/editing.cpp src/ui/command_keys.cpp
  src/shell/options.cpp src/shell/startup.cpp src/shell/main_loop.cpp src/shell/window_title.cpp src/shell/program.cpp
  src/shell/recovery.cpp
  src/analysis/session.cpp src/analysis/signals.cpp src/analysis/truth_table.cpp src/analysis/table_format.cpp
  src/analysis/expected.cpp src/analysis/timing_diagram.cpp src/analysis/on_screen.cpp
  src/analysis/stimuli.cpp src/analysis/vector_picture.cpp src/analysis/screen_export.cpp)

# The native core adds the scripted machine, PNG snapshots (libpng) and the
# recovery journal in SQLite (libsqlite3).
set(VOLTARIX_NATIVE_SOURCES src/platform/headless.cpp src/platform/png_writer.cpp
  src/io/journal_sqlite.cpp src/io/journal_host.cpp)
set(VOLTARIX_DESKTOP_SOURCES src/platform/sdl_platform.cpp src/platform/cue_drawing.cpp)
set(VOLTARIX_WEB_SOURCES src/platform/web_platform.cpp src/programs/main_web.cpp src/io/journal_web.cpp)

list(TRANSFORM VOLTARIX_PORTABLE_SOURCES PREPEND ${VOLTARIX_ROOT}/)
list(TRANSFORM VOLTARIX_NATIVE_SOURCES PREPEND ${VOLTARIX_ROOT}/)
list(TRANSFORM VOLTARIX_DESKTOP_SOURCES PREPEND ${VOLTARIX_ROOT}/)
list(TRANSFORM VOLTARIX_WEB_SOURCES PREPEND ${VOLTARIX_ROOT}/)
