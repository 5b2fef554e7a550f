#pragma once
// The string table ("stbl"): strings one after another, each with its
// terminating byte 0; a string's offset is where its first character stands.
// Identical strings (same bytes, same length) are stored once. The size is
// the total of (length + 1) and may be odd: the table then keeps its
// parent's count of its pad byte right itself, since only it (and a text
// chunk) changes parity after it joined its list.

#include "niff/niff_chunk.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

class CNiffStringTable final : public CNiffChunk
{
public:
    // The largest offset a 2-byte STROFFSET holds.
    static constexpr std::int32_t kMaxShortOffset = 32767;

    CNiffStringTable();

    // The offset of `text`, stored now unless an identical string is. -1
    // when memory runs out, or when with 2-byte offsets (`bLongOffsets`
    // false) the new string would start past 32767, where its offset would
    // wrap into another string; the form is told then and the table stays
    // as it was.
    std::int32_t AddString(std::string_view text, bool bLongOffsets);
    // The offset of an identical stored string, or -1.
    std::int32_t FindString(std::string_view text) const;

    // True while the parent's size counts a pad byte for this table.
    bool PadInParent() const { return m_bPadInParent; }

    void Write(CNiffOutput& out) const override;

private:
    // Stable addresses: the index's keys look into the stored strings.
    std::deque<std::string> m_strings;
    std::unordered_map<std::string_view, std::int32_t> m_index;
    std::int32_t m_nTotal = 0;
    bool m_bPadInParent = false;
};
