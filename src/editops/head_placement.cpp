// Note heads placed on the two sides of their stem, dots staggered.

#include "editops/head_placement.h"

#include "editops/stem_heads.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/vov_object.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kDefaultDotOffset = 6;
constexpr std::uint8_t kRightOfStem = 0x80;
constexpr std::uint8_t kLeftOfStem = 0x40;

// A head's position with its cross-staff shift: drawn above +64, below -64.
int comparedPosition(const std::uint8_t* head)
{
    return NoteView(head).m_bPosition + ((NoteView(head).m_bPlacement & 0x20) != 0 ? 64 : 0) -
           ((NoteView(head).m_bPlacement & 0x10) != 0 ? 64 : 0);
}

} // namespace

int DotSpaceOf(int position, int dotOffset)
{
    return (position | 1) + 2 * (dotOffset - kDefaultDotOffset);
}

std::vector<int> StaggerDots(const std::vector<int>& positionsHighestFirst)
{
    std::vector<int> offsets;
    int lowestTaken = 0;
    for (std::size_t n = 0; n < positionsHighestFirst.size(); ++n) {
        const int position = positionsHighestFirst[n];
        int offset = kDefaultDotOffset;
        while (n > 0 && offset > 0 && DotSpaceOf(position, offset) >= lowestTaken)
            --offset;
        offsets.push_back(offset);
        lowestTaken = DotSpaceOf(position, offset);
    }
    return offsets;
}

int PlaceNoteHeads(ScoreContext* context, int cursor)
{
    SelectedStave s;
    const int stemOffset = GetCurrentStem(context, cursor);
    if (!s.Open(context, cursor) || stemOffset <= 0 || !s.Is(stemOffset, "stem"))
        return 0;
    const auto& stem = *reinterpret_cast<const StemRecord*>(s.RecordAt(stemOffset));
    std::vector<std::uint8_t*> heads;
    for (const int head : StemHeadOffsets(s, stemOffset))
        heads.push_back(s.RecordAt(head));
    if (StemNoteCount(stem) == 0 || heads.empty())
        return 0;
    const bool up = (stem.m_bShape & kStemUp) != 0;
    const std::uint8_t normal = up ? kLeftOfStem : kRightOfStem;
    const std::uint8_t other = up ? kRightOfStem : kLeftOfStem;
    // From the stem's far end: the lowest head of an up stem first.
    if ((stem.m_bShape & kStemDown) == 0)
        std::reverse(heads.begin(), heads.end());
    int reference = 255;
    for (std::uint8_t* head : heads) {
        const int position = comparedPosition(head);
        const bool close = std::abs(position - reference) < 2;
        NoteView(head).m_bPlacement = static_cast<std::uint8_t>(
            (NoteView(head).m_bPlacement & ~0xC0) | (close ? other : normal));
        if (!close)
            reference = position;
    }
    if ((stem.m_bDots & 0x0F) == 0)
        return 1;
    // All heads at once, highest first: heads apart keep their own spaces,
    // and a run whose dots were pushed down pushes the next head's dot on.
    std::sort(heads.begin(), heads.end(), [](const std::uint8_t* a, const std::uint8_t* b) {
        return comparedPosition(a) > comparedPosition(b);
    });
    std::vector<int> positions;
    for (const std::uint8_t* head : heads)
        positions.push_back(comparedPosition(head));
    const std::vector<int> offsets = StaggerDots(positions);
    for (std::size_t n = 0; n < heads.size(); ++n)
        heads[n][10] = static_cast<std::uint8_t>((heads[n][10] & 0xF0) | offsets[n]);
    return 1;
}
