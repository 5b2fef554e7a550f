#pragma once
// The start every store benchmark's score shares: a new score made current,
// with a defined page format `pageWidth` units wide and one score part
// selected, ready for pages, systems and staves.

#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"

#include <cstdint>

inline ScoreContext* StartBenchScore(ScoreHeader* header, std::uint16_t pageWidth = 2480)
{
    ScoreContext* context = InitScoreHeader(header);
    SetCurrentScoreHeader(header);
    context->m_Format.m_awWords[0] = 1;
    context->m_Format.m_awWords[6] = pageWidth;
    InsertScorePart(header, context, kSelectNext, "Part", "P");
    return context;
}
