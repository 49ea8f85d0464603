// The key dispatcher: the complete list of the program's commands.
#pragma once

namespace vtx {

void HandleKey();
bool ConfirmSaveChanges();
bool SaveAs();
void ExitProgram();

}  // namespace vtx
