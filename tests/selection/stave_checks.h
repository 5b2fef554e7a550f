#pragma once
// Checks of a stave block that the drag tests share: its bytes for
// comparing before and after, and whether its stream is well formed.

#include "store/stave_block.h"
#include "store/vov_object.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> staveBytes(std::uint8_t* block)
{
    return {block, block + StaveHeaderOf(block)->m_nSize};
}

// "" when the stave is well formed, else what is wrong.
inline std::string checkStream(std::uint8_t* block)
{
    const StaveHeader* header = StaveHeaderOf(block);
    if (kStaveHeaderSize + header->m_nUsed + header->m_nFree + header->m_nTextTableLength !=
        header->m_nSize)
        return "the sizes do not add up";
    const std::uint8_t* stream = StaveStreamOf(block);
    int last = -1;
    int at = 0;
    while (at < header->m_nUsed) {
        if (stream[at + 4] < 8)
            return "a record of no size at " + std::to_string(at);
        last = at;
        at += stream[at + 4];
    }
    if (at != header->m_nUsed || last != header->m_nLastObject || !HasTag(stream + last, "send"))
        return "the stream does not end with its \"send\"";
    // Every chord is followed by its arpeggio, when it has one, and its
    // stems, each by its heads.
    for (at = 0; at < header->m_nUsed; at += stream[at + 4]) {
        if (!HasTag(stream + at, "vrte"))
            continue;
        int next = at + stream[at + 4];
        if (HasTag(stream + next, "arpg"))
            next += stream[next + 4];
        for (int stem = 0; stem < stream[at + 16]; ++stem) {
            if (!HasTag(stream + next, "stem"))
                return "a chord at " + std::to_string(at) + " lost a stem";
            const int heads = stream[next + 18] >> 4;
            next += stream[next + 4];
            for (int n = 0; n < heads; ++n, next += stream[next + 4])
                if (!HasTag(stream + next, "not~"))
                    return "a stem of the chord at " + std::to_string(at) + " lost a head";
        }
    }
    return "";
}
