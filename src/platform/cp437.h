// Code page 437, the program's character set, from the Unicode text that
// window systems and browsers deliver. Shared by the desktop and the browser.
#pragma once
#include <string>
#include <string_view>

namespace vtx {

// The code page 437 code of a Unicode character, 0 when it has none. Control
// characters (below 32, and 127) have none here: keys give those.
int Cp437FromUnicode(char32_t c);
// The code page 437 codes of the characters of UTF-8 text, in order; the
// characters without one, and malformed bytes, are left out.
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace vtx
