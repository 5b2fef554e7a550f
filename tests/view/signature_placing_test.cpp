// Aligning a system's signatures through the view's own seams: the records
// of the other staves are placed again at the edited record's left, as the
// editor's symbol placement lays them out.

#include "staff_drawing_fixture.h"
#include "store/records/staff_records.h"
#include "view/notation_drawing.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

constexpr int kSharps = 16;
constexpr int kTrebleClef = 1;

// The identifying word at byte 16 that the alignment matches.
void setWord(std::uint8_t* record, int word)
{
    const auto value = static_cast<std::int16_t>(word);
    std::memcpy(record + 16, &value, sizeof value);
}

} // namespace

// A key signature of two sharps and a 4/4 time signature stand 40 units
// further right on the second staff than on the first; aligning the first
// staff's record moves the second's to the same left, with the box the
// placement gives the first.
TEST(SignatureAlignment, TheViewsSeamsMoveTheOtherStavesSignatures)
{
    for (const int type : {OT_KYSG, OT_TMSG}) {
        SCOPED_TRACE(type);
        StaffDrawing d(2);
        CNotationDrawing notation(d.score, d.renderer);
        d.renderer.m_pSeams = &notation;
        int offsets[2] = {};
        for (int stave = 0; stave < 2; ++stave) {
            StaveWriter writer = d.Writer(stave);
            const int left = 500 + stave * 40;
            offsets[stave] = writer.Record(type, StaveBox(left, 0, left + 60, kStaffHeight));
            std::uint8_t* record = writer.At(offsets[stave]);
            setWord(record, 4);
            if (type == OT_KYSG) {
                auto* key = reinterpret_cast<KeySignatureRecord*>(record);
                key->m_bKind = kSharps;
                key->m_bCount = 2;
                key->m_bClef = kTrebleClef;
            } else {
                auto* time = reinterpret_cast<TimeSignatureRecord*>(record);
                time->m_bNumerator = 4;
                time->m_bDenominator = 4;
            }
        }
        ASSERT_TRUE(d.store.SelectStave(0, 0, 0, 0, 0));
        const int result = type == OT_KYSG ? d.renderer.AlignKeySignatures(offsets[0])
                                           : d.renderer.AlignTimeSignatures(offsets[0]);
        EXPECT_EQ(result, offsets[0]);
        const SRect first = reinterpret_cast<const VovObject*>(d.Record(0, offsets[0]))->m_rcBox;
        const SRect second = reinterpret_cast<const VovObject*>(d.Record(1, offsets[1]))->m_rcBox;
        EXPECT_EQ(second.left, 500) << "moved from 540 to the first staff's left";
        EXPECT_EQ(first.left, 500);
        EXPECT_EQ(second.right, first.right) << "the same signature takes the same width";
        EXPECT_GT(second.right, second.left);
    }
}
