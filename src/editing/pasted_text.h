#pragma once
// Text from the clipboard made fit to stand in one line of a lyric or text:
// line marks and style bytes are below 32, so only characters of 32 and above
// are kept, as typing keeps them; a line break (CR, LF or CR LF) becomes one
// space.

#include <string>
#include <string_view>

std::string TextForPasting(std::string_view clipboardText);
