// The artwork: every picture, the font and the two pointer shapes, cut from
// VOLTARIX.BMP by fixed rectangles at start-up.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "display/text.h"

namespace vtx {

constexpr int ARTWORK_WIDTH = 320, ARTWORK_HEIGHT = 200;

using CursorShape = uint16_t[32];  // screen mask rows 0..15, then cursor mask rows

struct Artwork {
  Image objectImages[16];  // indexed by ObjectType 1..15; 0 unused
  Image buttonOnImage, terminalOnImage;
  Image closeBoxImage, closeBoxPressedImage;
  Image radioOffImage, radioOnImage, radioOffPressedImage, radioOnPressedImage;
  Image frameBottomLeft, frameBottom, frameBottomRight, frameLeft, frameRight;
  Image frameTopLeft, frameTop, frameTopRight;
  Image fieldLeftImage, fieldMiddleImage, fieldRightImage;
  Image dialogButtonImages[4], dialogButtonPressedImages[4];
  CursorShape connectCursor, arrowCursor;
};
extern Artwork artwork;

// Where the artwork file is looked up: the current directory, then beside
// the executable, then the installed data folder. Returns the first that
// exists, or the plain name when none does.
std::string FindArtworkFile();
// Remembers the executable's path (from argv[0] or /proc) for the lookup.
void SetExecutablePath(const char* argv0);

// Reads the artwork file; a file that cannot be opened ends the program with
// "VOLTARIX.BMP not found" through FatalMessage, one that does not fit the
// 320x200 working buffer with a clear message of its own.
void LoadArtwork();
// The reading half of LoadArtwork, on an open file: the header, the palette
// into the colour table and the pixel rows into `buffer` (320x200 bytes, row 0
// at the top). Bytes past the end of the file read as 0x1A. A size that does
// not fit the buffer closes the file and ends the program.
void ReadArtwork(std::FILE* file, uint8_t* buffer);
void CutImage(const uint8_t* buffer, int x, int y, int w, int h, Image& image);
void CutCursorShape(const uint8_t* buffer, int x, int y, uint16_t shape[32]);

}  // namespace vtx
