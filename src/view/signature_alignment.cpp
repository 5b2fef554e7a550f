// A changed key or time signature placed at the same x in every staff of its
// system.

#include "renderer_seams.h"
#include "score_renderer.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/score_tree.h"
#include "vovdoc/score_object.h"

#include <cstddef>

namespace
{

// The x of insertion, which key and time signatures keep alike.
std::int16_t insertionX(const std::uint8_t* record)
{
    // Lets one view read the x of both kinds; the build fails if the two layouts drift apart.
    static_assert(offsetof(KeySignatureRecord, m_nX) == offsetof(TimeSignatureRecord, m_nX));
    return KeySignatureView(record).m_nX;
}

} // namespace

int CScoreRenderer::AlignKeySignatures(int offset)
{
    return alignSignatures(offset, ObjTag("kysg"));
}

int CScoreRenderer::AlignTimeSignatures(int offset)
{
    return alignSignatures(offset, ObjTag("tmsg"));
}

// Takes the signature at `offset` in the row of cursor 0 as the model and places its counterparts
// in the system's staves at the same left edge. Returns -1 when no signature of this tag is there,
// otherwise the offset, even when nothing was moved.
int CScoreRenderer::alignSignatures(int offset, std::uint32_t tag)
{
    if (offset < 0)
        return -1;
    const std::uint8_t* record = recordAt(0, offset);
    if (record == nullptr || TagOfRecord(record) != tag || RecordSizeOf(record) < 18)
        return -1;
    const std::int16_t x = insertionX(record);
    const int left = reinterpret_cast<const VovObject*>(record)->m_rcBox.left;
    // The walk uses a copy of the position, so it does not move cursor 0.
    if (m_Score.CopyCursorPosition(kWorkCursor, 0, SL_SYSTEM) == 0)
        return offset;
    IRendererSeams& seams = notationSeams();
    const int staves = m_Score.GetStaveCount(kWorkCursor);
    for (int stave = 0; stave < staves; ++stave) {
        if (m_Score.SelectStave(kWorkCursor, stave) == 0)
            continue;
        for (int at = 0; at >= 0;) {
            m_Score.GoToObject(kWorkCursor, at);
            const int next = m_Score.NextObjectOffset(kWorkCursor);
            const std::uint8_t* candidate = recordAt(kWorkCursor, at);
            if (candidate != nullptr && TagOfRecord(candidate) == tag &&
                RecordSizeOf(candidate) >= 18 && insertionX(candidate) == x) {
                seams.PlaceSignature(kWorkCursor, at, left);
                // One signature a stave; leaving at once also means that `next`, taken before the
                // placing, is not used after it.
                break;
            }
            at = next;
        }
    }
    return offset;
}
