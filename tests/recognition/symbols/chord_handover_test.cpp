// Localized chords written into a stave of a score system: value codes,
// stem and beam bytes, the head order, cross-staff bits, the mark table,
// the performance amounts, the accidental's distance from the stem and a
// refused insertion.

#include "editops/system_fixture.h"
#include "recognition/staff_raster.h"

#include "platform/vov_document_tables.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/loc_stem.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"
#include "store/score_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Stave 0 of the system: page x 100..500, lines at page y 200, 210, .. 240.
struct HandOverSystem : SystemOfStaves {
    StaffRecord staff{};
    CLocStaveParams params;

    HandOverSystem() : SystemOfStaves(2)
    {
        SetCurrentScoreHeader(score.header);
        staff = MakeStaffRecord(RasterStaff{100, 500, 200, 10, 1}, 1);
        params.m_pStaff = &staff;
    }
    static int Y(int pos) { return CLocStem::YOfPosition(pos, 200, 240); }
    std::vector<std::uint8_t*> Records(int type)
    {
        std::vector<std::uint8_t*> records;
        for (int offset : Offsets(0, type))
            records.push_back(At(offset));
        Select(0);
        return records;
    }
};

// A chord at stem x 300: heads 10 wide left of an up stem (right of a
// down stem's left edge for a down stem), at the positions given.
CLocStem Chord(bool down, const std::vector<int>& positions, bool filled = true)
{
    CLocStem stem;
    stem.Reset();
    stem.m_bDown = down ? 1 : 0;
    stem.m_bFilled = filled ? 1 : 0;
    int top = 1000;
    int bottom = 0;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const int y = HandOverSystem::Y(positions[k]);
        const LRect head = down ? LRect{300, y - 5, 310, y + 5} : LRect{290, y - 5, 300, y + 5};
        stem.m_Note[k].InitFromRect(positions[k], head);
        stem.m_Note[k].m_bLeft = down ? 0 : 1;
        stem.m_Note[k].m_bFilled = stem.m_bFilled;
        top = std::min(top, y - 5);
        bottom = std::max(bottom, y + 5);
    }
    stem.m_nNotes = static_cast<int>(positions.size());
    stem.m_rcStem = down ? LRect{299, top, 301, bottom + 35} : LRect{299, top - 35, 301, bottom};
    stem.OrderNoteHeads();
    stem.RecalcHeadRects();
    return stem;
}

TEST(ChordHandOver, ValueCodesAndStemBytes)
{
    struct Case {
        const char* name;
        bool filled;
        int flags;
        int left;
        int right;
        bool group;
        int value;
        int shape;
        int beams;
    };
    for (const Case& c : {Case{"hollow heads going up", false, 0, 0, 0, false, 3, 0x08, 0},
                          Case{"a quarter", true, 0, 0, 0, false, 4, 0x08, 0},
                          Case{"two flags", true, 2, 0, 0, false, 6, 0x08, 0},
                          Case{"2 stubs left and 1 right, beamed", true, 0, 2, 1, true, 6, 0x0A, 0x21},
                          // A hollow head on a beamed stem is one it shares
                          // with another voice's half note: the beams say.
                          Case{"a hollow head on 2 beam lines", false, 0, 2, 2, true, 6, 0x0A, 0x22}}) {
        SCOPED_TRACE(c.name);
        HandOverSystem system;
        CLocStem stem = Chord(false, {130}, c.filled);
        stem.m_nFlags = c.flags;
        stem.m_End[kStemTopEnd].m_nLeft = c.left;
        stem.m_End[kStemTopEnd].m_nRight = c.right;
        CLocBeam group;
        group.m_bValid = 1;
        group.m_x0 = 300;
        group.m_y0 = 160;
        group.m_x1 = 360;
        group.m_y1 = 150;
        group.m_nStep = 4;
        const int result = stem.StoreChordToVov(system.context(), 0, system.params, 0, 77, kStemTopEnd, kStemTopEnd,
                                                c.group ? &group : nullptr);
        EXPECT_GE(result, 0);
        EXPECT_EQ(stem.m_bStored, 1);
        const auto stems = system.Records(OT_STEM);
        ASSERT_EQ(stems.size(), 1u);
        const StemRecord& record = StemView(stems[0]);
        EXPECT_EQ(record.m_bValue, c.value);
        EXPECT_EQ(record.m_bShape & 0x0F, c.shape);
        if (c.group) {
            EXPECT_EQ(record.m_bBeams, c.beams);
            const auto beams = system.Records(OT_BEAM);
            ASSERT_EQ(beams.size(), 1u);
            EXPECT_EQ(BeamView(beams[0]).m_nId, 77);
            EXPECT_EQ(BeamView(beams[0]).m_bLines & 0xF0, 0x80 | 0x20) << "a rising beam";
        }
        const auto notes = system.Records(OT_NOTE);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(NoteView(notes[0]).m_bPosition, 130);
    }
}

// A down stem's heads go in top first, the others at its x; a later head
// drawn in the stave above gets 0x20 in byte 10, the first does not.
TEST(ChordHandOver, DownStemHeadsTopFirstWithTheirCrossBits)
{
    HandOverSystem system;
    CLocStem stem = Chord(true, {134, 131, 128});
    stem.m_Note[2].m_nCross = -1; // the head on 128
    ASSERT_GE(stem.StoreChordToVov(system.context(), 0, system.params, 0, 0, 0, 1, nullptr), 0);
    const auto notes = system.Records(OT_NOTE);
    ASSERT_EQ(notes.size(), 3u);
    for (const std::uint8_t* note : notes) {
        const NoteRecord& n = NoteView(note);
        EXPECT_EQ((n.m_bPlacement & 0x20) != 0, n.m_bPosition == 128) << int(n.m_bPosition);
    }
    EXPECT_EQ(StemView(system.Records(OT_STEM)[0]).m_bShape & 0x0F, 0x04);
}

// Marks: tenutos above and below give 0x30 in byte 21, a fermata above
// 0x02 in byte 25; bytes 32 to 35 are the note properties' amounts.
TEST(ChordHandOver, MarksAndPerformanceAmounts)
{
    struct Case {
        std::uint32_t marks;
        int articulations;
        int fermataBowing;
    };
    for (const Case& c : {Case{0x300, 0x30, 0}, Case{0x100, 0x20, 0}, Case{0x4, 0, 0x02}, Case{0xC, 0, 0x03},
                          Case{0x3, 0, 0x40}, Case{0x2, 0, 0x80}, Case{0xC00, 0xC0, 0}, Case{0x10, 0x08, 0}}) {
        SCOPED_TRACE(c.marks);
        HandOverSystem system;
        CLocStem stem = Chord(false, {131});
        stem.m_dwMarks = c.marks;
        ASSERT_GE(stem.StoreChordToVov(system.context(), 0, system.params, 0, 0, 0, 1, nullptr), 0);
        const StemRecord& record = StemView(system.Records(OT_STEM)[0]);
        EXPECT_EQ(record.m_bArticulations, c.articulations);
        EXPECT_EQ(record.m_bFermataBowing, c.fermataBowing);
        EXPECT_EQ(record.m_abPlayback[0], GetDefaultStaccato());
        EXPECT_EQ(record.m_abPlayback[1], GetDefaultTenuto());
        EXPECT_EQ(record.m_abPlayback[2], GetDefaultFermata());
        EXPECT_EQ(record.m_abPlayback[3], GetDefaultAccent());
        const ChordRecord& chord = ChordView(system.Records(OT_VRTE)[0]);
        EXPECT_EQ(chord.m_Header.m_rcBox.left, record.m_Header.m_rcBox.left);
        EXPECT_EQ(chord.m_Header.m_rcBox.bottom, record.m_Header.m_rcBox.bottom);
    }
}

// The accidental's distance left of the stem's x is kept in a byte: one
// 300 pixels away stores 255, one right of the stem 0, one 20 away 20.
TEST(ChordHandOver, AccidentalDistanceIsKeptInOneByte)
{
    for (const auto& [left, stored] : {std::pair{0, 255}, std::pair{310, 0}, std::pair{280, 20}}) {
        HandOverSystem system;
        CLocStem stem = Chord(false, {131});
        stem.m_Note[0].m_nAcc = 128;
        stem.m_Note[0].m_rcAcc = {left, 220, left + 8, 245};
        ASSERT_GE(stem.StoreChordToVov(system.context(), 0, system.params, 0, 0, 0, 1, nullptr), 0);
        const NoteRecord& note = NoteView(system.Records(OT_NOTE)[0]);
        EXPECT_EQ(note.m_bAccidental, 128);
        EXPECT_EQ(note.m_wKept, stored) << "accidental at " << left;
    }
}

// A beamed chord's heads follow its stem's beam record: they still get
// their accidental and, drawn in the stave below, their cross bit (the
// walk to them stopped at the beam, and beamed heads kept neither).
TEST(ChordHandOver, ABeamedChordsHeadsKeepTheirAccidentalAndCrossBits)
{
    HandOverSystem system;
    CLocStem stem = Chord(false, {131});
    stem.m_End[kStemTopEnd].m_nRight = 1;
    stem.m_Note[0].m_nAcc = 32;
    stem.m_Note[0].m_rcAcc = {280, 220, 288, 245};
    CLocBeam group;
    group.m_bValid = 1;
    group.m_x0 = 300;
    group.m_y0 = 160;
    group.m_x1 = 360;
    group.m_y1 = 160;
    ASSERT_GE(stem.StoreChordToVov(system.context(), 0, system.params, 1, 5, kStemTopEnd, kStemTopEnd, &group), 0);
    ASSERT_EQ(system.Records(OT_BEAM).size(), 1u);
    const auto notes = system.Records(OT_NOTE);
    ASSERT_EQ(notes.size(), 1u);
    const NoteRecord& note = NoteView(notes[0]);
    EXPECT_EQ(note.m_bAccidental, 32);
    EXPECT_EQ(note.m_wKept, 20);
    EXPECT_EQ(note.m_bPlacement & 0x30, 0x10) << "drawn in the stave below";
}

// An insertion the stave refuses (beyond its right end) still marks the
// chord stored, so that no pass hands it over again.
TEST(ChordHandOver, ARefusedInsertionStillMarksTheChordStored)
{
    HandOverSystem system;
    CLocStem stem = Chord(false, {131});
    for (int k = 0; k < stem.m_nNotes; ++k)
        stem.m_Note[k].m_rcHead.Offset(600, 0);
    stem.m_rcStem.Offset(600, 0);
    stem.RecalcHeadRects();
    EXPECT_LT(stem.StoreChordToVov(system.context(), 0, system.params, 0, 0, 0, 1, nullptr), 0);
    EXPECT_EQ(stem.m_bStored, 1);
    EXPECT_TRUE(system.Records(OT_STEM).empty());
}

} // namespace
