// A changed key or time signature placed at the same x in every staff of its
// system.

#include "score_renderer.h"

#include "renderer_seams.h"

#include "store/obj_cursor.h"
#include "store/score_tree.h"
#include "vovdoc/score_object.h"

#include <cstring>

namespace
{

std::uint16_t wordAt16(const std::uint8_t* record)
{
    std::uint16_t word;
    std::memcpy(&word, record + 16, sizeof word);
    return word;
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

int CScoreRenderer::alignSignatures(int offset, std::uint32_t tag)
{
    if (offset < 0)
        return -1;
    const std::uint8_t* record = recordAt(0, offset);
    if (record == nullptr || TagOfRecord(record) != tag || record[4] < 18)
        return -1;
    const std::uint16_t word = wordAt16(record);
    const int left = reinterpret_cast<const VovObject*>(record)->m_rcBox.left;
    if (m_Score.CopyCursorPosition(kWorkCursor, 0, SL_SYSTEM) == 0)
        return offset;
    IRendererSeams& seams = installedSeams();
    const int staves = m_Score.GetStaveCount(kWorkCursor);
    for (int stave = 0; stave < staves; ++stave) {
        if (m_Score.SelectStave(kWorkCursor, stave) == 0)
            continue;
        for (int at = 0; at >= 0;) {
            m_Score.GoToObject(kWorkCursor, at);
            const int next = m_Score.NextObjectOffset(kWorkCursor);
            const std::uint8_t* candidate = recordAt(kWorkCursor, at);
            if (candidate != nullptr && TagOfRecord(candidate) == tag && candidate[4] >= 18 &&
                wordAt16(candidate) == word) {
                seams.PlaceSignature(kWorkCursor, at, left);
                break;
            }
            at = next;
        }
    }
    return offset;
}
