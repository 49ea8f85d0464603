// The file-name dialog: lists the circuit files of the current folder and
// lets the user type or click a name.
#pragma once

namespace vtx {

constexpr int FILE_NAME_RESULT_MAX = 32;

// Fills `result` (FILE_NAME_RESULT_MAX + 1 bytes, NUL-terminated). A result
// starting with '.' means cancelled. The field starts with `initial` when it
// can hold all of it, else empty.
void AskFileName(const char* title, char result[FILE_NAME_RESULT_MAX + 1], const char* initial = nullptr);

}  // namespace vtx
