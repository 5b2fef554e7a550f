#pragma once
// The stave a cursor selects and its stream, looked up once: for code that
// reads records by offset and adds or removes none meanwhile.

#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_tree.h"
#include "store/stave_block.h"

#include <cstdint>

struct CursorStream {
    const StaveHeader* m_pStave = nullptr;
    std::uint8_t* m_pStream = nullptr;

    // The record at `offset`, up to the stave-end object; null outside that
    // or without a stave.
    std::uint8_t* At(int offset) const
    {
        if (m_pStave == nullptr || m_pStream == nullptr || offset < 0 ||
            offset > m_pStave->m_nLastObject)
            return nullptr;
        return m_pStream + offset;
    }
};

// Both null without a context or a selected stave.
inline CursorStream CursorStreamOf(ScoreContext* context, int cursor)
{
    if (context == nullptr)
        return {};
    return {GetStaveHeader(context, cursor), GetObjectStream(context, cursor)};
}
