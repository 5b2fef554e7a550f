// The candidate lists written into a score: clefs, key and time signatures
// and rests go into the staves their items name, with the boxes the page
// gave them; on a drawn system of staves, and on pages engraved by LilyPond
// recognised up to their barlines, the truth's signs written and read back.

#include "editops/system_fixture.h"
#include "platform/vov_document_tables.h"
#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/localizer.h"
#include "recognition/recognised_page.h"
#include "recognition/symbol_truth.h"
#include "recognition/symbols/loc_stave_params.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

LRect Rect(int left, int top, int right, int bottom)
{
    return LRect{left, top, right, bottom};
}

// A system of two staves (40 high, tops at 200 and 300, from x 100) as the
// score current while a page is written.
struct WrittenSystem : SystemOfStaves {
    WrittenSystem() : SystemOfStaves(2) { SetCurrentScoreHeader(score.header); }

    // The records of a type in stave i, in stream order.
    std::vector<std::uint8_t*> Records(int stave, int type)
    {
        std::vector<std::uint8_t*> records;
        for (int offset : Offsets(stave, type))
            records.push_back(At(offset));
        Select(0);
        return records;
    }
};

TEST(ListOutput, AStartClefStandsBeforeTheStavesClefColumn)
{
    WrittenSystem system;
    CLocalizer localizer;
    // A bass clef found at x 250 of stave 1 (page), and one beyond the
    // stave's right end, which is refused.
    localizer.Clefs().AddItem(1, Rect(250, 305, 270, 335), 2);
    localizer.Clefs().AddItem(0, Rect(900, 205, 920, 235), 2);
    localizer.Clefs().WriteToSystem(system.context(), 0, &system.host);

    EXPECT_EQ(system.Records(0, OT_CLEF).size(), 1u) << "the clef beyond the stave went in";
    const std::vector<std::uint8_t*> clefs = system.Records(1, OT_CLEF);
    ASSERT_EQ(clefs.size(), 2u);
    // It keeps the width it was found with and stands just before the
    // stave's clef column, h / 2 - h / 8 = 15. (The stave already opens
    // with a clef, so the editing rules make it a clef change.)
    const ClefRecord& bass = ClefView(clefs[1]);
    EXPECT_EQ(bass.m_bClef & 0x7F, 2);
    const SRect& box = bass.m_Header.m_rcBox;
    EXPECT_EQ((std::array<int, 4>{box.left, box.top, box.right, box.bottom}),
              (std::array<int, 4>{14, 5, 34, 35}));
}

TEST(ListOutput, KeysAndTimesGoIntoTheStavesTheyName)
{
    WrittenSystem system;
    CLocalizer localizer;
    // A key of three flats in stave 0 and a 3/4 time over both staves.
    const LRect flats[] = {Rect(140, 195, 146, 215), Rect(148, 205, 154, 225),
                           Rect(156, 190, 162, 210)};
    localizer.KeySignatures().Add(0, 1, 3, flats);
    localizer.TimeSignatures().Add(1, 0, Rect(180, 200, 190, 240), 3, 4);
    localizer.TimeSignatures().Add(0, 1, Rect(180, 300, 190, 340), 3, 4);
    localizer.KeySignatures().WriteToSystem(system.context(), 0, &system.host);
    localizer.TimeSignatures().WriteToSystem(system.context(), 0, &system.host);

    const std::vector<std::uint8_t*> keys = system.Records(0, OT_KYSG);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(KeySignatureView(keys[0]).m_bKind, 1);
    EXPECT_EQ(KeySignatureView(keys[0]).m_bCount, 3);
    EXPECT_TRUE(system.Records(1, OT_KYSG).empty());
    for (int stave : {0, 1}) {
        SCOPED_TRACE("stave " + std::to_string(stave));
        const std::vector<std::uint8_t*> times = system.Records(stave, OT_TMSG);
        ASSERT_EQ(times.size(), 1u);
        EXPECT_EQ(TimeSignatureView(times[0]).m_bNumerator, 3);
        EXPECT_EQ(TimeSignatureView(times[0]).m_bDenominator, 4);
    }
}

// A key change to no accidentals (the naturals of a cancellation alone)
// goes in after the key it cancels, which stands left of it: written the
// other way round it would find no key before it and be dropped, and the
// old key would stay in force over the rest of the stave.
TEST(ListOutput, AKeyCancelledToNoneStaysAfterTheKeyItCancels)
{
    WrittenSystem system;
    CLocalizer localizer;
    const LRect sharps[] = {Rect(140, 195, 146, 215), Rect(148, 205, 154, 225)};
    const LRect naturals[] = {Rect(400, 195, 406, 225)};
    localizer.KeySignatures().Add(0, 0, 2, sharps);
    localizer.KeySignatures().Add(0, 0, 0, naturals);
    localizer.KeySignatures().WriteToSystem(system.context(), 0, &system.host);

    const std::vector<std::uint8_t*> keys = system.Records(0, OT_KYSG);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(KeySignatureView(keys[0]).m_bCount, 2);
    EXPECT_EQ(KeySignatureView(keys[1]).m_bCount, 0);
    EXPECT_EQ(KeySignatureView(keys[1]).m_bNaturals, 2);
}

TEST(ListOutput, ATimeSignatureWithoutRectanglesWritesNothing)
{
    WrittenSystem system;
    CLocalizer localizer;
    // A continuation without a started item is dropped, so the list stays
    // empty; an item is only ever made with its first rectangle.
    localizer.TimeSignatures().Add(0, 0, Rect(180, 200, 190, 240), 3, 4);
    EXPECT_EQ(localizer.TimeSignatures().GetCount(), 0);
    localizer.TimeSignatures().WriteToSystem(system.context(), 0, &system.host);
    EXPECT_TRUE(system.Records(0, OT_TMSG).empty());
}

// A rest's box: a whole rest hangs from the line nearest its top, a half
// rest sits on the line nearest its bottom, each snapped and widened by a
// quarter of the stave height (10) when within two quarters; other rests,
// and rests far off the staff, keep the box they were found with. Stave 0's
// lines lie at page y 200, 210, .. 240; the rest is 20 wide at x 160.
TEST(ListOutput, RestBoxesSnapWholeAndHalfRestsToTheirLine)
{
    struct Case {
        const char* name;
        int code;
        int top, bottom; // page rows
        SRect box;       // stave-relative
    };
    for (const Case& c : {
             Case{"whole rest 3 below the second line moves up 3", 2, 213, 218, {50, 10, 90, 15}},
             Case{"half rest 3 below the bottom line moves up 3", 3, 236, 243, {50, 33, 90, 40}},
             Case{"half rest 4 above the middle line moves down 4", 3, 211, 216, {50, 15, 90, 20}},
             Case{"a quarter rest keeps its box", 4, 203, 237, {60, 3, 80, 37}},
             Case{
                 "a whole rest far above the staff keeps its box", 2, 180, 186, {60, -20, 80, -14}},
         }) {
        SCOPED_TRACE(c.name);
        WrittenSystem system;
        CLocalizer localizer;
        localizer.Rests().AddItem(0, Rect(160, c.top, 180, c.bottom), c.code);
        localizer.Rests().WriteToSystem(system.context(), 0, &system.host);
        const std::vector<std::uint8_t*> stems = system.Records(0, OT_STEM);
        ASSERT_EQ(stems.size(), 1u);
        const StemRecord& stem = StemView(stems[0]);
        EXPECT_EQ(stem.m_bValue, c.code);
        EXPECT_EQ(StemNoteCount(stem), 0) << "a rest has no heads";
        const SRect& box = stem.m_Header.m_rcBox;
        EXPECT_EQ((std::array<int, 4>{box.left, box.top, box.right, box.bottom}),
                  (std::array<int, 4>{c.box.left, c.box.top, c.box.right, c.box.bottom}));
        // Without the page the dots are not counted, and the chord of the
        // one rest takes its box.
        EXPECT_EQ(stem.m_bDots, 0);
        const std::vector<std::uint8_t*> chords = system.Records(0, OT_VRTE);
        ASSERT_EQ(chords.size(), 1u);
        const SRect& chord = ChordView(chords[0]).m_Header.m_rcBox;
        EXPECT_EQ((std::array<int, 4>{chord.left, chord.top, chord.right, chord.bottom}),
                  (std::array<int, 4>{box.left, box.top, box.right, box.bottom}));
    }
}

// A whole rest read in a measure whose notes were found stands for none:
// it is not written, nor another reading of the same ink (a half rest the
// whole one kept out before); one in an empty measure is, and so is a half
// rest of its own beside the notes. Barlines at stave x 40 and 200; a
// chord at x 80.
TEST(ListOutput, AWholeRestGoesOnlyIntoAMeasureWithoutNotes)
{
    struct Case {
        const char* name;
        std::vector<int> codes; // read over the same ink
        bool chord;
        std::size_t rests;
    };
    for (const Case& c : {Case{"a whole rest beside found notes", {2}, true, 0},
                          Case{"a whole and a half rest over one ink beside notes", {2, 3}, true, 0},
                          Case{"a whole rest in an empty measure", {2}, false, 1},
                          Case{"a half rest beside found notes", {3}, true, 1}}) {
        SCOPED_TRACE(c.name);
        WrittenSystem system;
        system.Writer().Barline(40);
        if (c.chord)
            system.Writer().Chord(80, {StemPlan{}});
        system.Writer().Barline(200);
        CLocalizer localizer;
        // The half rest's reading sits a line lower than the whole rest's.
        for (const int code : c.codes)
            localizer.Rests().AddItem(0, code == 2 ? Rect(240, 213, 260, 218) : Rect(242, 222, 258, 227), code);
        localizer.Rests().WriteToSystem(system.context(), 0, &system.host);
        std::size_t rests = 0;
        for (const std::uint8_t* stem : system.Records(0, OT_STEM))
            rests += StemNoteCount(StemView(stem)) == 0 ? 1 : 0;
        EXPECT_EQ(rests, c.rests);
    }
}

// ---- Engraved pages ---------------------------------------------------------------

// The clef code of a LilyPond clef glyph (its C clefs are alto clefs here).
// What a stave of the score holds of the written signs.
struct StaveSigns {
    std::vector<int> clefs;
    std::vector<std::pair<int, int>> keys; // kind, count
    std::vector<std::pair<int, int>> times;
    std::vector<int> rests; // value codes
};

std::vector<StaveSigns> ReadBack(ScoreContext* context)
{
    std::vector<StaveSigns> staves;
    UnselectSystem(context, 0);
    for (int s = 0; SelectSystem(context, 0, s) != 0; ++s) {
        for (int t = 0; SelectStave(context, 0, t) != 0; ++t) {
            StaveSigns& signs = staves.emplace_back();
            for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
                 object = NextObject(context, 0))
                switch (GetObjectType(object)) {
                case OT_CLEF:
                    signs.clefs.push_back(ClefView(object).m_bClef);
                    break;
                case OT_KYSG:
                    signs.keys.emplace_back(KeySignatureView(object).m_bKind,
                                            KeySignatureView(object).m_bCount);
                    break;
                case OT_TMSG:
                    signs.times.emplace_back(TimeSignatureView(object).m_bNumerator,
                                             TimeSignatureView(object).m_bDenominator);
                    break;
                case OT_STEM:
                    if (StemNoteCount(StemView(object)) == 0)
                        signs.rests.push_back(StemView(object).m_bValue);
                    break;
                default:
                    break;
                }
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    return staves;
}

struct EngravedSigns {
    const char* page;
    // The time signature LilyPond engraved at the start of the first
    // system (0 over 4: the common-time sign).
    int numerator, denominator;
    // Rests by height: taller than two line spacings a quarter rest (4),
    // else a half rest (3), as the symbols pages have only these.
};

class EngravedSignsWritten : public ::testing::TestWithParam<EngravedSigns>
{
};

// The truth's clefs, keys, time signatures and rests added to the lists as
// the recognisers add them, written into the page's score and read back:
// every stave holds its clef, its key and its rests; every stave of the
// first system its time signature.
TEST_P(EngravedSignsWritten, AsEngraved)
{
    const EngravedSigns param = GetParam();
    CRecognisedPage page(param.page);
    ASSERT_EQ(page.Recognise(), 1);
    const nlohmann::json& truth = page.Truth();
    const std::size_t staves = truth["staves"].size();
    ASSERT_EQ(static_cast<std::size_t>(page.Analysis().StaffTable()->Count), staves);

    CLocalizer localizer;
    // The page's mask and each stave's parameters and buffers, as the driver
    // lends them, so that rests are measured on the page.
    std::vector<std::vector<std::int16_t>> buffers(kTransferBufferCount,
                                                   std::vector<std::int16_t>(8192));
    TransferBuffers table{};
    for (int i = 0; i < kTransferBufferCount; ++i)
        table[static_cast<std::size_t>(i)] = buffers[static_cast<std::size_t>(i)].data();
    localizer.Mask().Init(page.Analysis(), page.Job(), *page.Analysis().StaffTable(), 3);
    for (std::size_t s = 0; s < staves; ++s) {
        const StaffRecord& staff = page.Analysis().StaffTable()->Staves[s];
        LocSetStaveParams(localizer, static_cast<int>(s), &staff, &page.Analysis().Descriptor(), 0,
                          0);
        localizer.GetStave(static_cast<int>(s)).m_Params.m_pTrBuf = &table;
    }

    std::vector<StaveSigns> expected(staves);
    for (const auto& clef : truth["clefs"]) {
        const int stave = clef["staff"].get<int>();
        const SRect r = RoundedBox(clef["box"]);
        LocAddClef(localizer, stave, &r, TruthClefCode(clef["glyph"].get<std::string>()));
        expected[static_cast<std::size_t>(stave)].clefs.push_back(
            TruthClefCode(clef["glyph"].get<std::string>()));
    }
    for (const TruthKey& key : TruthKeySignatures(truth)) {
        LocAddKeySignature(localizer, key.staff, key.flats ? 1 : 0, key.count,
                           key.accidentals.data());
        expected[static_cast<std::size_t>(key.staff)].keys.emplace_back(key.flats ? 1 : 16,
                                                                        key.count);
    }
    const int firstSystemStaves = static_cast<int>(truth["systems"][0].size());
    for (const auto& time : truth["symbols"]["TimeSignature"]) {
        const int stave = time["staff"].get<int>();
        if (stave >= firstSystemStaves)
            continue;
        const SRect r = RoundedBox(time["box"]);
        LocAddTimeSignature(localizer, 1, stave, &r, param.numerator, param.denominator);
        expected[static_cast<std::size_t>(stave)].times.emplace_back(param.numerator,
                                                                     param.denominator);
    }
    for (const auto& rest : truth["symbols"]["Rest"]) {
        const int stave = rest["staff"].get<int>();
        const SRect r = RoundedBox(rest["box"]);
        const int spacing = page.Analysis().StaffTable()->Staves[stave].LineSpacing;
        const int code = r.bottom - r.top > 2 * spacing ? 4 : 3;
        localizer.Rests().AddItem(stave, LRect{r.left, r.top, r.right, r.bottom}, code);
        expected[static_cast<std::size_t>(stave)].rests.push_back(code);
    }

    ScoreContext* context = page.score.context;
    SetCurrentScoreHeader(page.score.header);
    localizer.Clefs().WriteToSystem(context, 0, nullptr);
    localizer.KeySignatures().WriteToSystem(context, 0, nullptr);
    localizer.TimeSignatures().WriteToSystem(context, 0, nullptr);
    localizer.Rests().WriteToSystem(context, 0, nullptr);

    const std::vector<StaveSigns> written = ReadBack(context);
    ASSERT_EQ(written.size(), staves);
    for (std::size_t s = 0; s < staves; ++s) {
        SCOPED_TRACE("stave " + std::to_string(s));
        EXPECT_EQ(written[s].clefs, expected[s].clefs);
        EXPECT_EQ(written[s].keys, expected[s].keys);
        EXPECT_EQ(written[s].times, expected[s].times);
        std::vector<int> rests = expected[s].rests;
        EXPECT_EQ(written[s].rests, rests);
    }
    localizer.Free();
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedSignsWritten,
                         ::testing::Values(EngravedSigns{"systems-1", 0, 4},
                                           EngravedSigns{"piano-1", 0, 4},
                                           EngravedSigns{"keys-3", 0, 4},
                                           EngravedSigns{"symbols_20-1", 0, 4}),
                         [](const ::testing::TestParamInfo<EngravedSigns>& info) {
                             std::string name = info.param.page;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

struct Rest {
    int code;
    int dots;
    int fermata; // 0 none, 2 above, 3 below
};

// As rests.ly engraves them, left to right. The 32nd rest (13th) stands
// so close before a quarter rest that its dot window, which reaches 1.2
// line spacings right of it, holds the quarter rest's first stroke:
// the dots end at another rest's ink (that stroke was a dot once).
const std::vector<Rest> kEngravedRests = {
    {4, 0, 2}, {4, 1, 0}, {5, 0, 0}, {4, 0, 0}, {3, 2, 0}, {5, 0, 0}, {2, 0, 2},
    {3, 0, 3}, {4, 0, 0}, {5, 1, 0}, {6, 0, 0}, {5, 2, 0}, {7, 0, 0}, {4, 0, 0},
    {3, 0, 0}, {6, 0, 0}, {6, 0, 0}, {5, 0, 0}, {4, 1, 3}, {5, 0, 0}, {2, 0, 0},
};

// The truth's rests of a recognised rests page, in page order.
std::vector<nlohmann::json> TruthRests(const CRecognisedPage& page)
{
    std::vector<nlohmann::json> truth(page.Truth()["symbols"]["Rest"].begin(),
                                      page.Truth()["symbols"]["Rest"].end());
    std::sort(truth.begin(), truth.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        return a["box"][0] < b["box"][0];
    });
    return truth;
}

// Every rest of the page's truth written with its class, in page order: the
// page tells each its dots and its fermata, read back from the score.
std::vector<Rest> WriteRests(CRecognisedPage& page)
{
    const std::vector<nlohmann::json> truth = TruthRests(page);
    EXPECT_EQ(truth.size(), kEngravedRests.size());
    CLocalizer localizer;
    std::vector<std::vector<std::int16_t>> buffers(kTransferBufferCount,
                                                   std::vector<std::int16_t>(8192));
    TransferBuffers table{};
    for (int i = 0; i < kTransferBufferCount; ++i)
        table[static_cast<std::size_t>(i)] = buffers[static_cast<std::size_t>(i)].data();
    localizer.Mask().Init(page.Analysis(), page.Job(), *page.Analysis().StaffTable(), 3);
    LocSetStaveParams(localizer, 0, &page.Analysis().StaffTable()->Staves[0],
                      &page.Analysis().Descriptor(), 0, 0);
    localizer.GetStave(0).m_Params.m_pTrBuf = &table;
    for (std::size_t i = 0; i < truth.size() && i < kEngravedRests.size(); ++i) {
        const SRect r = RoundedBox(truth[i]["box"]);
        localizer.Rests().AddItem(0, LRect{r.left, r.top, r.right, r.bottom}, kEngravedRests[i].code);
    }
    SetCurrentScoreHeader(page.score.header);
    localizer.Rests().WriteToSystem(page.score.context, 0, nullptr);

    ScoreContext* context = page.score.context;
    UnselectSystem(context, 0);
    EXPECT_NE(SelectSystem(context, 0, 0), 0);
    EXPECT_NE(SelectStave(context, 0, 0), 0);
    std::vector<Rest> written;
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextObject(context, 0))
        if (GetObjectType(object) == OT_STEM) {
            const StemRecord& stem = StemView(object);
            written.push_back({stem.m_bValue, stem.m_bDots, stem.m_bFermataBowing & 0x3});
            if ((stem.m_bFermataBowing & 0x3) != 0) {
                EXPECT_EQ(stem.m_abPlayback[2], GetDefaultFermata());
            }
        }
    localizer.Free();
    return written;
}

// The rests page: every rest of the truth written with its class, in
// page order; the page tells each its dots and its fermata.
TEST(EngravedRestsWritten, TakeTheirDotsAndFermatasFromThePage)
{
    CRecognisedPage page("rests-1");
    ASSERT_EQ(page.Recognise(), 1);
    const std::vector<Rest> written = WriteRests(page);
    ASSERT_EQ(written.size(), kEngravedRests.size());
    for (std::size_t i = 0; i < kEngravedRests.size(); ++i) {
        SCOPED_TRACE("rest " + std::to_string(i + 1));
        EXPECT_EQ(written[i].code, kEngravedRests[i].code);
        EXPECT_EQ(written[i].dots, kEngravedRests[i].dots);
        EXPECT_EQ(written[i].fermata, kEngravedRests[i].fermata);
    }
}

// A natural right after a rest (as before the second chord of a sextuplet)
// is no dot of the rest: its thick bar, joined to its thin strokes, stands
// in the rest's dot window. Drawn after each undotted eighth and sixteenth
// rest of the rests page (as the Ave Maria page prints it: a bar half a
// spacing wide and a third high, a stroke up from its left end and one
// down from its right), it gave each a dot.
TEST(EngravedRestsWritten, ANaturalRightAfterARestIsNoDot)
{
    std::vector<std::size_t> edited;
    CRecognisedPage page("rests-1", [&](CTestPage& image, const nlohmann::json& truth) {
        std::vector<nlohmann::json> rests(truth["symbols"]["Rest"].begin(),
                                          truth["symbols"]["Rest"].end());
        std::sort(rests.begin(), rests.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
            return a["box"][0] < b["box"][0];
        });
        const auto& lines = truth["staves"][0]["lines"];
        const double space = lines[1]["y"].get<double>() - lines[0]["y"].get<double>();
        const int bar = static_cast<int>(0.5 * space);
        const int thick = static_cast<int>(0.35 * space);
        const int stroke = static_cast<int>(1.2 * space);
        for (std::size_t i = 0; i < rests.size() && i < kEngravedRests.size(); ++i) {
            const Rest& rest = kEngravedRests[i];
            if (rest.dots != 0 || (rest.code != 5 && rest.code != 6))
                continue;
            const SRect box = RoundedBox(rests[i]["box"]);
            const int left = box.right + static_cast<int>(0.5 * space);
            const int top = (box.top + 3 * box.bottom) / 4 - thick / 2;
            for (int y = top; y < top + thick; ++y)
                for (int x = left; x < left + bar; ++x)
                    image.SetBlack(x, y, true);
            for (int y = top - stroke; y < top + thick; ++y)
                for (int x = left; x < left + 2; ++x)
                    image.SetBlack(x, y, true);
            for (int y = top; y < top + stroke; ++y)
                for (int x = left + bar - 2; x < left + bar; ++x)
                    image.SetBlack(x, y, true);
            edited.push_back(i);
        }
    });
    ASSERT_EQ(page.Recognise(), 1);
    ASSERT_FALSE(edited.empty());
    const std::vector<Rest> written = WriteRests(page);
    ASSERT_EQ(written.size(), kEngravedRests.size());
    for (const std::size_t i : edited) {
        SCOPED_TRACE("rest " + std::to_string(i + 1));
        EXPECT_EQ(written[i].dots, 0);
    }
}

} // namespace
