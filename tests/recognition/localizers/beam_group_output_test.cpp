// A recognised beam group written into the score is the group Beam Notes
// makes of the same chords: one "beam" after the first stem with the
// group's member count, a "bea~" after each further stem with its place,
// and every stem's beam lines joined on the sides its place asks for.

#include "notation_tools/command_stave.h"
#include "recognition/staff_raster.h"

#include "notation_tools/stem_commands.h"
#include "recognition/localizers/localizer.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/loc_stem.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace
{

// The stave of CommandStave: page x 100..2100, lines at y 600, 620, .. 680.
constexpr int kLineTop = 600;
constexpr int kSpace = 20;
constexpr int kStemXs[] = {400, 500, 600, 700};
constexpr int kPositions[] = {129, 131, 133, 131};

// A sixteenth on a down stem at x: its head right of the stem's left edge,
// two beam stubs on each side of the stem's bottom end.
CLocStem Sixteenth(int x, int position)
{
    CLocStem stem;
    stem.Reset();
    stem.m_bDown = 1;
    stem.m_bFilled = 1;
    const int y = CLocStem::YOfPosition(position, kLineTop, kLineTop + 4 * kSpace);
    stem.m_Note[0].InitFromRect(position, LRect{x, y - 9, x + 24, y + 9});
    stem.m_Note[0].m_bFilled = 1;
    stem.m_nNotes = 1;
    stem.m_rcStem = LRect{x, y, x + 2, y + 70};
    stem.m_End[kStemBottomEnd].m_nLeft = 2;
    stem.m_End[kStemBottomEnd].m_nRight = 2;
    stem.OrderNoteHeads();
    stem.RecalcHeadRects();
    return stem;
}

// What a group's records say: each stem's direction and beam bits, lines
// and barline marks; each group record's tag, member count and place.
using StemBeamFields = std::tuple<int, int, int, std::string, int, int>;

std::vector<StemBeamFields> GroupFields(CommandStave& s)
{
    std::vector<StemBeamFields> fields;
    for (const StemRecord* stem : s.Stems()) {
        const std::uint8_t* after = reinterpret_cast<const std::uint8_t*>(stem) + sizeof(StemRecord);
        const std::string tag(reinterpret_cast<const char*>(after), 4);
        const int members = tag == "beam" ? BeamView(after).m_bStems : tag == "bea~" ? BeamPartView(after).m_bStems : 0;
        const int place = tag == "bea~" ? BeamPartView(after).m_bPart : 0;
        fields.emplace_back(stem->m_bShape & 0x0F, stem->m_bBeams, stem->m_bBeamAcrossBarline, tag, members, place);
    }
    return fields;
}

} // namespace

TEST(RecognisedBeamGroup, IsTheGroupBeamNotesMakesOfTheSameChords)
{
    const StaffRecord staff = MakeStaffRecord(RasterStaff{100, 2100, kLineTop, kSpace, 1}, 1);

    CommandStave recognised;
    SetCurrentScoreHeader(recognised.store.header);
    auto localizer = std::make_unique<CLocalizer>();
    CLocStave& stave = localizer->GetStave(0);
    stave.m_Params.m_pStaff = &staff;
    for (std::size_t k = 0; k < std::size(kStemXs); ++k)
        stave.NewStem() = Sixteenth(kStemXs[k], kPositions[k]);
    CLocBeam beam;
    beam.m_bValid = 1;
    beam.m_x0 = kStemXs[0];
    beam.m_x1 = kStemXs[3];
    beam.m_y0 = beam.m_y1 = 760;
    beam.m_nStep = 8;
    beam.m_nCount = 2;
    localizer->CrossLinks().AddLink(beam, 0, 0, kStemBottomEnd);
    for (int k = 1; k < 4; ++k)
        localizer->CrossLinks().GetLink(0).AddEntry(0, k, kStemBottomEnd);
    localizer->CrossLinks().WriteToSystem(recognised.store.context, 0, &recognised.score);

    // The same chords handed over unbeamed, then beamed by Beam Notes.
    CommandStave edited;
    SetCurrentScoreHeader(edited.store.header);
    for (std::size_t k = 0; k < std::size(kStemXs); ++k) {
        CLocStem chord = Sixteenth(kStemXs[k], kPositions[k]);
        ASSERT_GE(chord.StoreChordToVov(edited.store.context, 0, stave.m_Params, 0, -1, kStemBottomEnd,
                                        kStemBottomEnd, nullptr),
                  0);
    }
    for (const StemRecord* stem : edited.Stems())
        const_cast<StemRecord*>(stem)->m_Header.m_bFlags |= kObjSelected;
    ASSERT_EQ(BeamSelectedNotes(edited.score), 1);

    const std::vector<StemBeamFields> made = GroupFields(edited);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(std::get<3>(made[0]), "beam");
    EXPECT_EQ(std::get<4>(made[0]), 4);
    EXPECT_EQ(GroupFields(recognised), made);
    localizer->Free();
}
