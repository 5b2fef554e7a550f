#pragma once
// What each palette button and tool cursor shows: music-font characters
// (SMuFL code points of Bravura) or a few words in the text face (tempo
// words, repeat instructions, rehearsal marks).

#include <string>

struct ToolPicture {
    // True: `text` holds music-font characters; false: words.
    bool bMusic = false;
    // UTF-8.
    std::string text;
};

// The picture of tool `id` (or of the Edit Shape command); every id a
// palette shows has one.
ToolPicture PictureOfTool(int id);
