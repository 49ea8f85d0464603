// The editing commands started from the key table.
#pragma once
#include <cstdint>

namespace vtx {

void AddPart(int type);
void AddLabel();
void ReadLabelText(uint8_t* buffer, int maxLength);
void DuplicateSelection();
void InvertSelection();
void ConvertDeMorgan();
void DeleteObjects();
void KillAll();
void ToggleGrid();
void LoadCommand();
// Loads the file the machine was asked from outside to open, after asking
// about unsaved changes (Platform::FileToOpenWaiting).
void OpenFileFromOutside();
void InsertCommand(int px, int py);

}  // namespace vtx
