// Shared test helpers: a fresh program state on a headless machine, scratch
// folders, and small circuit builders.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/circuit.h"
#include "platform/headless.h"

namespace vtx::test {

// Resets all program state and installs a quiet headless machine running
// `script` (empty by default).
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces the machine with one that runs `script`.
  HeadlessPlatform& Run(Script script, int grace = 120);
  // A fresh empty folder, removed at the end of the test; becomes the
  // current directory when `enter` is true.
  std::string ScratchDir(bool enter = true);
  int Beeps() const;

  std::unique_ptr<HeadlessPlatform> machine;
  std::string oldCwd;
  std::string scratch;
};

// Appends a row and returns its index.
int Add(int type, int a = -1, int b = -1, int x = 0, int y = 0, int16_t state = TRUE_VALUE);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool IsTrue(int row);
// Loads the build's VOLTARIX.BMP (changing into the build folder) and returns
// true; without it, fills the font with stand-in glyphs that all carry ink
// (the space excepted), enough to tell text from paper, and returns false.
bool LoadArtworkOrStandInFont();
// Writes a debug picture of the shown page when a drawing test fails.
void DumpScreenOnFailure(const std::string& name);

}  // namespace vtx::test
