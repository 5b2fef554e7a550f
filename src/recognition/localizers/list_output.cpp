// The score output of the clef, key-signature and time-signature lists: each
// item goes into the stave its list selected through the editing operations,
// so that the recognised score keeps every rule an edit by hand keeps.

#include "editops/clef_edits.h"
#include "editops/key_signatures.h"
#include "editops/stave_signatures.h"
#include "editops/time_signatures.h"
#include "layout/symbol_placement.h"
#include "recognition/localizers/candidate_lists.h"
#include "recognition/localizers/score_words.h"
#include "recognition/symbols/stave_selection.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"

#include <cstdint>

namespace
{

// The box of a start clef in stave coordinates: the recognised box moved by
// minus the stave's origin, and left to one pixel before the stave's clef
// column, h / 2 - h / 8 of the stave height h, when it starts right of it.
SRect StartClefBox(const LRect& rect, const SRect& stave)
{
    SRect box = ToSRect(rect);
    box = {Low16(box.left - stave.left), Low16(box.top - stave.top), Low16(box.right - stave.left),
           Low16(box.bottom - stave.top)};
    const int height = stave.bottom - stave.top;
    const int column = (height >> 1) - (height >> 3);
    if (column < box.left) {
        const int shift = box.left - (column - 1);
        box.left = Low16(box.left - shift);
        box.right = Low16(box.right - shift);
    }
    return box;
}

} // namespace

int CLocClefList::ProcessItem(int i, ScoreContext* context, int cursor, IScoreHost* score)
{
    const CLocCodeItem& clef = Get(i);
    const SPoint point{Low16(clef.m_rc.left), Low16((clef.m_rc.top + clef.m_rc.bottom) / 2)};
    const int code = clef.m_nCode & 0xFF;
    const int offset = Low16(InsertClefAt(context, point, code));
    if (offset < 0)
        return offset;
    const SRect* stave = GetStaveRect(context, cursor);
    if (stave == nullptr)
        return offset;
    if ((code & kClefChange) != 0) {
        if (score != nullptr)
            return PlaceObjectGlyph(*score, offset, clef.m_rc.left - stave->left, cursor);
        return offset;
    }
    ClefView(GetObjectStream(context, 0) + offset).m_Header.m_rcBox =
        StartClefBox(clef.m_rc, *stave);
    return offset;
}

int CLocKeySignatureList::ProcessItem(int i, ScoreContext* context, int cursor, IScoreHost* score)
{
    const CLocKeySignatureItem& key = Get(i);
    const SRect* stave = GetStaveRect(context, cursor);
    const int x = key.m_rc.left - (stave != nullptr ? stave->left : 0);
    const int offset =
        InsertKeySignatureAt(context, x, key.m_bFlats != 0 ? kKeyFlats : kKeySharps, key.m_nCount);
    if (offset < 0)
        return offset;
    if (score != nullptr)
        return PlaceKeySignature(*score, offset, x, cursor);
    return offset;
}

void CLocKeySignatureList::WriteToSystem(ScoreContext* context, int cursor, IScoreHost* score)
{
    Sort(); // stave by stave, each from right to left
    for (int first = 0; first < GetCount();) {
        int end = first + 1;
        while (end < GetCount() && Get(end).m_nStave == Get(first).m_nStave)
            ++end;
        SelectStaveByPageIndex(context, cursor, Get(first).m_nStave);
        for (int i = end - 1; i >= first; --i)
            ProcessItem(i, context, cursor, score);
        first = end;
    }
}

int CLocTimeSignatureList::ProcessItem(int i, ScoreContext* context, int /*cursor*/,
                                       IScoreHost* /*score*/)
{
    const CLocTimeSignatureItem& time = Get(i);
    if (time.m_nRects <= 0)
        return 0;
    const auto centreX = [&](int k) {
        return (time.m_rcDigits[k].left + time.m_rcDigits[k].right) / 2;
    };
    const LRect& first = time.m_rcDigits[0];
    const SPoint point{Low16(centreX(0)), Low16((first.top + first.bottom) / 2)};
    // The further rectangles are the signature in the system's next staves:
    // each stave's column from its own rectangle.
    SystemInts offsets{};
    for (int k = 1; k < time.m_nRects && k < static_cast<int>(offsets.size()); ++k)
        offsets[static_cast<std::size_t>(k)] = Low16(centreX(k) - centreX(0));
    return InsertTimeSignatureInSystem(context, point, offsets, time.m_nValue1 & 0xFF,
                                       time.m_nValue2 & 0xFF, 0);
}
