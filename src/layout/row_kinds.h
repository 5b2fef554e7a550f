#pragma once
// The kinds a staff row's walks tell apart: chords, the parts that follow a
// chord as one block, and the signs that lead a row.

#include "store/chord_group.h"
#include "store/records/record_view.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

inline bool IsTag(const std::uint8_t* record, const char* tag)
{
    return std::memcmp(record, tag, 4) == 0;
}

// A chord ("vrte") or grace chord ("grcn").
inline bool IsChordTag(const std::uint8_t* record)
{
    return IsChordRecord(record);
}

// The records that follow a chord and move with it as one block.
inline bool IsChordGroupPart(const std::uint8_t* record)
{
    for (const char* tag : {"stem", "not~", "beam", "bea~", "tupl", "tup~", "tieb", "tie-", "arpg"})
        if (IsTag(record, tag))
            return true;
    return false;
}

// A part that continues a group ('~') or one of its middle parts ('^').
inline bool IsContinuation(const std::uint8_t* record)
{
    return IsPartRecord(record);
}

// Where a row's leading signs stand: a clef, then a key signature, then a
// time signature, each at most once in that order; a barline before any of
// them. Any other record, a second clef or a key after the time signature
// ends the leading part.
class CRowLead
{
public:
    // Whether the record, met next in stream order, still belongs to the
    // leading part.
    bool Takes(const std::uint8_t* record)
    {
        if (m_bEnded)
            return false;
        int stage = -1;
        if (IsTag(record, "barl"))
            stage = 0;
        else if (IsTag(record, "clef"))
            stage = 1;
        else if (IsTag(record, "kysg"))
            stage = 2;
        else if (IsTag(record, "tmsg"))
            stage = 3;
        if (stage <= m_nStage) {
            m_bEnded = true;
            return false;
        }
        m_nStage = stage;
        return true;
    }

private:
    int m_nStage = -1;
    bool m_bEnded = false;
};
