#pragma once
// A text chunk of the LIST "INFO" ("IART", "ICOP", "IENG", "INAM", "ISFT"):
// its data is the text and one byte 0, so its size is the text length + 1,
// padded when that is odd.

#include "niff/niff_chunk.h"

#include <cstdint>
#include <string>
#include <string_view>

class CNiffInfoChunk final : public CNiffChunk
{
public:
    explicit CNiffInfoChunk(std::uint32_t id) : CNiffChunk(id, 0) {}

    // Stores the text (replacing one set before) and brings this chunk's
    // size and its parent's pad byte in step. False, with the chunk as it
    // was and the form told, when memory runs out.
    bool SetText(std::string_view text);

    void Write(CNiffOutput& out) const override;

private:
    std::string m_strText;
    bool m_bHasText = false;
};
