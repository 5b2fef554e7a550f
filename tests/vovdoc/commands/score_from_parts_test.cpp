// A new score part built from chosen parts of another score: which parts
// and voices it keeps, how its parts are numbered, the signatures a staff
// without content opens with, and what Apply to New takes over from the
// System Manager's tables.

#include "editops/clef_edits.h"
#include "editops/key_signatures.h"
#include "editops/system_barlines.h"
#include "editops/stream_records.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/stave_scans.h"
#include "store/tree_delete.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/score_from_parts.h"
#include "vovdoc/commands/visible_staves_builder.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/new_score_request.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/score_object.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{

// The chord that tells the staves apart: at x = kMarkX + 10 x part.
constexpr int kMarkX = 300;

ScoreContext* contextOf(CEMFDoc& doc)
{
    return doc.GetScore()->GetContext();
}

// Resets the cursor, then walks it down from score part 0 to the wanted staff. The && chain stops
// at the first level that can't be selected, so false means that some index doesn't exist and the
// cursor may be left partway down.
bool selectStave(CEMFDoc& doc, int cursor, int page, int system, int stave)
{
    ScoreContext* context = contextOf(doc);
    ResetCursor(context, cursor);
    return SelectScorePart(context, cursor, 0) != 0 && SelectPage(context, cursor, page) != 0 &&
           SelectSystem(context, cursor, system) != 0 && SelectStave(context, cursor, stave) != 0;
}

// A source score of `systems` systems of four parts, one staff each; each
// staff holds a chord with one stem of every voice at its part's x.
void makeSource(CEMFDoc& source, int systems)
{
    NewScoreSettings record = StoredNewDocumentRecord();
    record.m_nStavesPerSystem = 4;
    record.m_nSystems = systems;
    SystemStaffTable& parts = record.m_StaffTable;
    // Entries 1 to 3 are copies of entry 0 that differ in part number and stave slot alone, so in
    // every source system staff n belongs to part n.
    for (int part = 1; part < 4; ++part) {
        parts.m_aEntries[part] = parts.m_aEntries[0];
        parts.m_aEntries[part].m_bPart = static_cast<std::uint8_t>(part);
        parts.m_aEntries[part].m_bStaveSlot = static_cast<std::uint8_t>(part);
    }
    parts.m_nCount = 4;
    // The fatal assertions need a function returning void. They leave this helper but not the test
    // that called it.
    ASSERT_EQ(CreateFromNewDocDialog(source, record), 1);
    for (int system = 0; system < systems; ++system)
        for (int part = 0; part < 4; ++part) {
            ASSERT_TRUE(selectStave(source, 0, 0, system, part));
            StaveWriter writer(contextOf(source), 0);
            // Part 2's chord, for example, stands at x = 320. The stems carry voices 0 to 3, so a
            // staff copied whole reads back as {0, 1, 2, 3}.
            writer.Chord(kMarkX + 10 * part, {StemWithNotes({132}, 0), StemWithNotes({130}, 1, kStemDown),
                                              StemWithNotes({128}, 2), StemWithNotes({126}, 3, kStemDown)});
        }
    // The writing left cursor 0 on the last staff. It goes back to the score part and its path is
    // copied to cursor 3, where BuildScorePartFromParts looks for its source: with cursor 3 reset
    // it returns -1.
    ResetCursor(contextOf(source), 0);
    SelectScorePart(contextOf(source), 0, 0);
    CopyCursorPath(contextOf(source), 0, 3);
}

// What a staff of the new score holds: its chords' x and its stems' voices.
struct StaveContent {
    std::vector<int> chordX;
    std::vector<int> voices;
};

// A staff that can't be selected gives the same empty content as a staff without chords, so
// callers that expect nothing need another check that the staff exists.
StaveContent contentOf(CEMFDoc& doc, int system, int stave)
{
    StaveContent content;
    if (!selectStave(doc, 0, 0, system, stave))
        return content;
    ForEachStreamRecord(contextOf(doc)->m_aCursors[0].m_pStave, 0, [&](int, const std::uint8_t* record) {
        if (HasTag(record, "vrte"))
            content.chordX.push_back(reinterpret_cast<const VovObject*>(record)->m_rcBox.left);
        else if (HasTag(record, "stem"))
            content.voices.push_back(reinterpret_cast<const StemRecord*>(record)->m_bVoice);
        // Returning true keeps the walk going to the end of the stream.
        return true;
    });
    return content;
}

std::vector<int> partBytes(const SystemStaffTable& table)
{
    std::vector<int> parts;
    for (int n = 0; n < table.m_nCount; ++n)
        parts.push_back(table.m_aEntries[n].m_bPart);
    return parts;
}

struct BuildCase {
    const char* name;
    // Indexed by old part number, nonzero to keep the part; its size is also the part count handed
    // to the builder.
    std::vector<int> keep;
    // Keyed by old part number. A set flag leaves out the voice at its index, so {0, 0, 1, 1}
    // keeps voices 0 and 1.
    std::map<int, VoiceFilter> filters;
    int result;
    // Index is the new part, value the old one, with -1 after the last: {1, 3, -1} says new part 0
    // was part 1 and new part 1 was part 3.
    std::vector<int> map;                 // the first entries of the old-part map
    // The outer size is also the expected number of staves, so {{}} means one staff whose x isn't
    // compared, while {} means no staff at all.
    std::vector<std::vector<int>> chords; // per new staff: its chords' x (none: not compared)
    std::vector<std::vector<int>> voices; // per new staff: its stems' voices
};

} // namespace

TEST(ScoreFromParts, KeepsTheChosenPartsAndVoices)
{
    const BuildCase cases[] = {
        {"parts 1 and 3 of four", {0, 1, 0, 1}, {}, 1, {1, 3, -1},
         {{kMarkX + 10}, {kMarkX + 30}}, {{0, 1, 2, 3}, {0, 1, 2, 3}}},
        // The chord is laid out again without its stems: only its voices
        // are compared.
        {"voices 2 and 3 of part 2 left out", {0, 0, 1, 0}, {{2, VoiceFilter{0, 0, 1, 1}}}, 1, {2, -1},
         {{}}, {{0, 1}}},
        {"a filter of a part not kept changes nothing", {1, 0, 0, 0}, {{1, VoiceFilter{1, 1, 1, 1}}}, 1,
         {0, -1}, {{kMarkX}}, {{0, 1, 2, 3}}},
        {"nothing kept", {0, 0, 0, 0}, {}, 0, {-1}, {}, {}},
        {"no part counted", {}, {}, 0, {-1}, {}, {}},
    };
    for (const BuildCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Declared ahead of both documents, so it is destroyed after them.
        RecordingMidiLink link;
        CEMFDoc source;
        makeSource(source, 1);
        CEMFDoc doc;
        ASSERT_TRUE(doc.CreateScore());
        // Parts without a filter in the row keep this initial value, which leaves out no voice.
        PartVoiceFilters filters{};
        for (const auto& [part, filter] : row.filters)
            filters[static_cast<std::size_t>(part)] = filter;
        OldPartMap map{};
        const int result = BuildScorePartFromParts(doc.GetHeader(), contextOf(doc), contextOf(source),
                                                   row.keep.data(), static_cast<int>(row.keep.size()),
                                                   filters, map, true);
        ASSERT_EQ(result, row.result);
        // Checked even when nothing is built: the map must then still begin with -1.
        for (std::size_t n = 0; n < row.map.size(); ++n)
            EXPECT_EQ(map[n], row.map[n]) << "map entry " << n;
        if (result != 1) {
            EXPECT_EQ(GetScorePartCount(contextOf(doc)), 0) << "nothing appended";
            continue;
        }
        ASSERT_EQ(GetScorePartCount(contextOf(doc)), 1);
        ResetCursor(contextOf(doc), 0);
        SelectScorePart(contextOf(doc), 0, 0);
        // Refers to the part under cursor 0, so it is read before selectStave resets that cursor
        // below.
        const ScorePart& part = *contextOf(doc)->m_aCursors[0].m_pScorePart;
        std::vector<int> expectedParts;
        // New parts count from 0 without gaps whatever their old numbers: keeping 1 and 3 must
        // give 0 and 1.
        for (std::size_t n = 0; n < row.chords.size(); ++n)
            expectedParts.push_back(static_cast<int>(n));
        EXPECT_EQ(partBytes(part.m_Master), expectedParts) << "master entries numbered anew";
        // GetStaffTable and GetStaveCount work from cursor 0, so a staff of the first system has
        // to be selected first. The system's own table must be renumbered just like the master.
        ASSERT_TRUE(selectStave(doc, 0, 0, 0, 0));
        EXPECT_EQ(partBytes(*GetStaffTable(contextOf(doc), 0)), expectedParts);
        EXPECT_EQ(GetStaveCount(contextOf(doc), 0), static_cast<int>(row.chords.size()));
        for (std::size_t n = 0; n < row.chords.size(); ++n) {
            SCOPED_TRACE("staff " + std::to_string(n));
            const StaveContent content = contentOf(doc, 0, static_cast<int>(n));
            if (!row.chords[n].empty()) {
                EXPECT_EQ(content.chordX, row.chords[n]);
            }
            EXPECT_EQ(content.voices, row.voices[n]);
        }
    }
}

// A missing source part is reported as -1, apart from the 0 for a choice that keeps nothing; in
// both cases no score part is appended.
TEST(ScoreFromParts, RefusesASourceWithoutAScorePart)
{
    RecordingMidiLink link;
    CEMFDoc source;
    makeSource(source, 1);
    // Cursor 0 still stands on the score part, so the refusal depends on cursor 3 alone.
    ResetCursor(contextOf(source), 3);
    CEMFDoc doc;
    ASSERT_TRUE(doc.CreateScore());
    const int keep[] = {1, 1, 1, 1};
    OldPartMap map{};
    EXPECT_EQ(BuildScorePartFromParts(doc.GetHeader(), contextOf(doc), contextOf(source), keep, 4, {}, map,
                                      true),
              -1);
    EXPECT_EQ(GetScorePartCount(contextOf(doc)), 0);
}

namespace
{

// Apply to New's request for parts 1 and 3 of the four, with the dialog's
// tables telling each part's values apart.
std::unique_ptr<NewScoreRequest> requestForParts(const std::vector<int>& parts)
{
    auto request = std::make_unique<NewScoreRequest>();
    request->m_bNewScoreSpacing = true;
    request->m_bNewScoreVoices = true;
    request->m_bNewScorePartNames = true;
    request->m_bNewScoreMaster = true;
    // This table is indexed by new staff, the master below by old part. Their value ranges don't
    // overlap (types from 5 against 20, templates from 40 against 60), so a value taken from the
    // wrong table shows at once.
    SystemStaffTable& table = request->m_NewScoreStaffTable;
    table.m_nCount = static_cast<std::int16_t>(parts.size());
    for (std::size_t n = 0; n < parts.size(); ++n) {
        // Still the old part number here; the built system must carry the new one instead.
        table.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(parts[n]);
        table.m_aEntries[n].m_bStaffType = static_cast<std::uint8_t>(5 + n);
        table.m_aEntries[n].m_nGapBelow = static_cast<std::int16_t>(111 * (n + 1));
        table.m_aEntries[n].m_abVoiceTemplates[0] = static_cast<std::uint8_t>(40 + n);
        request->m_anNewScoreStaves[n] = static_cast<int>(n);
    }
    request->m_nNewScoreStaves = static_cast<int>(parts.size());
    // Filled for all four old parts, whichever are requested, so the right rows can be found only
    // by going through the old-part map.
    PartTableBlock& master = request->m_NewScoreStaffData;
    master.m_Master.m_nCount = 4;
    for (int part = 0; part < 4; ++part) {
        master.m_Master.m_aEntries[part].m_bPart = static_cast<std::uint8_t>(part);
        master.m_Master.m_aEntries[part].m_bStaffType = static_cast<std::uint8_t>(20 + part);
        master.m_Master.m_aEntries[part].m_abVoiceTemplates[0] = static_cast<std::uint8_t>(60 + part);
        std::snprintf(master.m_aParts[part].m_szName, sizeof master.m_aParts[part].m_szName, "Part %d", part);
        master.m_aMidi[part][0].m_bProgram = static_cast<std::uint8_t>(10 + part);
    }
    return request;
}

} // namespace

TEST(ScoreFromParts, ApplyToNewTakesTheDialogsTablesThroughThePartMap)
{
    RecordingMidiLink link;
    CEMFDoc source;
    makeSource(source, 1);
    // The source document takes ownership of the request, and BuildFromNewScoreRequest finds it
    // there.
    source.m_pNewScoreRequest = requestForParts({1, 3});
    CEMFDoc doc;
    ASSERT_TRUE(doc.CreateScore());
    ASSERT_EQ(BuildFromNewScoreRequest(source, doc), 1);
    ResetCursor(contextOf(doc), 0);
    SelectScorePart(contextOf(doc), 0, 0);
    const ScorePart& part = *contextOf(doc)->m_aCursors[0].m_pScorePart;
    ASSERT_EQ(part.m_Master.m_nCount, 2);
    // New part 0 came from part 1, new part 1 from part 3: names, MIDI rows,
    // staff types and voice templates of the master are those parts'.
    EXPECT_STREQ(part.m_aParts[0].m_szName, "Part 1");
    // Copying rows by new index would give "Part 1" here and "Part 0" above.
    EXPECT_STREQ(part.m_aParts[1].m_szName, "Part 3");
    EXPECT_EQ(part.m_aMidi[0][0].m_bProgram, 11);
    EXPECT_EQ(part.m_aMidi[1][0].m_bProgram, 13);
    EXPECT_EQ(part.m_Master.m_aEntries[0].m_bStaffType, 21);
    EXPECT_EQ(part.m_Master.m_aEntries[1].m_bStaffType, 23);
    // 61 is 60 + old part 1, and 63 below is 60 + old part 3.
    EXPECT_EQ(part.m_Master.m_aEntries[0].m_abVoiceTemplates[0], 61);
    EXPECT_EQ(part.m_Master.m_aEntries[1].m_abVoiceTemplates[0], 63);
    // Each system's staff takes the dialog's staff entry at its index.
    ASSERT_TRUE(selectStave(doc, 0, 0, 0, 0));
    const SystemStaffTable& table = *GetStaffTable(contextOf(doc), 0);
    ASSERT_EQ(table.m_nCount, 2);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE("staff " + std::to_string(n));
        // The request's entries named parts 1 and 3; in the new score they must read 0 and 1,
        // while type, gap and template come over unchanged.
        EXPECT_EQ(table.m_aEntries[n].m_bPart, n);
        EXPECT_EQ(table.m_aEntries[n].m_bStaffType, 5 + n);
        EXPECT_EQ(table.m_aEntries[n].m_nGapBelow, 111 * (n + 1));
        EXPECT_EQ(table.m_aEntries[n].m_abVoiceTemplates[0], 40 + n);
    }
    // The music follows the map too: new staff 1 holds old part 3's chord, at 300 + 30.
    EXPECT_EQ(contentOf(doc, 0, 1).chordX, std::vector<int>{kMarkX + 30});
}

TEST(ScoreFromParts, ApplyToNewWithNoStaffChosenBuildsNothing)
{
    RecordingMidiLink link;
    CEMFDoc source;
    makeSource(source, 1);
    // An empty list leaves the staff table's count and the number of chosen staves at 0, though
    // the master still lists four parts.
    source.m_pNewScoreRequest = requestForParts({});
    CEMFDoc doc;
    ASSERT_TRUE(doc.CreateScore());
    EXPECT_EQ(BuildFromNewScoreRequest(source, doc), 0);
    EXPECT_EQ(GetScorePartCount(contextOf(doc)), 0);
}

namespace
{

// The clef codes of the "clef" records of a staff of the new score, in order.
std::vector<int> clefsOf(CEMFDoc& doc, int system, int stave)
{
    std::vector<int> clefs;
    if (!selectStave(doc, 0, 0, system, stave))
        return clefs;
    ForEachStreamRecord(contextOf(doc)->m_aCursors[0].m_pStave, 0, [&](int, const std::uint8_t* record) {
        // The top bit is masked off, so the code compares equal to the clef constants whether or
        // not that bit is set.
        if (HasTag(record, "clef"))
            clefs.push_back(reinterpret_cast<const ClefRecord*>(record)->m_bClef & 0x7F);
        return true;
    });
    return clefs;
}

} // namespace

TEST(ScoreFromParts, AStaffWithoutContentOpensWithItsPartsFirstSignatures)
{
    RecordingMidiLink link;
    CEMFDoc source;
    makeSource(source, 2);
    ScoreContext* from = contextOf(source);
    // Part 2 has no staff in the first system; in the second it opens with
    // a bass clef and two flats.
    ASSERT_TRUE(selectStave(source, 0, 0, 0, 2));
    ASSERT_EQ(DeleteStave(source.GetHeader(), from), 1);
    SystemStaffTable& table = from->m_aCursors[0].m_pSystem->m_StaffTable;
    // Closes the gap in the system's table after the deletion: part 3's entry moves to index 2,
    // and the system now lists parts 0, 1 and 3.
    table.m_aEntries[2] = table.m_aEntries[3];
    table.m_nCount = 3;
    ASSERT_TRUE(selectStave(source, 0, 0, 1, 2));
    // Rewrites the staff's first clef in place. The callback returns false once it has one, which
    // ends the walk, and the returned list proves that a clef was there to change.
    const std::vector<int> before = [&] {
        std::vector<int> clefs;
        ForEachStreamRecord(from->m_aCursors[0].m_pStave, 0, [&](int, std::uint8_t* record) {
            if (HasTag(record, "clef")) {
                reinterpret_cast<ClefRecord*>(record)->m_bClef = kBassClef;
                clefs.push_back(kBassClef);
            }
            return clefs.empty();
        });
        return clefs;
    }();
    ASSERT_EQ(before, std::vector<int>{kBassClef}) << "the new score's staves open with a clef";
    ASSERT_GE(InsertKeySignatureAt(from, 80, kKeyFlats, 2), 0);
    // The edits moved cursor 0 into a staff, so both cursors are set back to the score part as the
    // builder needs them.
    ResetCursor(from, 0);
    SelectScorePart(from, 0, 0);
    CopyCursorPath(from, 0, 3);
    IScoreHost* sourceHost = FindScoreHostOfContext(from);
    // Checks the premise before building: the source must yield part 2's clef and key from the
    // second system, as the first has no staff for it. Flats count as negative, so two flats read
    // as -2.
    ASSERT_EQ(GetFirstClef(sourceHost, 3, 2), kBassClef);
    ASSERT_EQ(GetFirstKeySig(sourceHost, 3, 2), -2);

    CEMFDoc doc;
    ASSERT_TRUE(doc.CreateScore());
    const int keep[] = {1, 1, 1, 1};
    OldPartMap map{};
    ASSERT_EQ(BuildScorePartFromParts(doc.GetHeader(), contextOf(doc), from, keep, 4, {}, map, true), 1);
    const std::vector<int> treble{kTrebleClef};
    EXPECT_EQ(clefsOf(doc, 0, 0), treble) << "a staff with content keeps its own";
    // The source's first system has no staff for part 2, yet the new one gets it, opening with the
    // clef found in the second system.
    EXPECT_EQ(clefsOf(doc, 0, 2), std::vector<int>{kBassClef});
    EXPECT_EQ(clefsOf(doc, 1, 2), std::vector<int>{kBassClef});
    ResetCursor(contextOf(doc), 3);
    SelectScorePart(contextOf(doc), 3, 0);
    IScoreHost* host = FindScoreHostOfContext(contextOf(doc));
    EXPECT_EQ(GetFirstKeySig(host, 3, 2), -2);
    // Part 0 must stay without flats, so the signature isn't spread to other parts.
    EXPECT_EQ(GetFirstKeySig(host, 3, 0), 0);
}

namespace
{

// Every stave stream of the first score part of `context`, in order.
std::vector<std::vector<std::uint8_t>> staveStreams(ScoreContext* context)
{
    std::vector<std::vector<std::uint8_t>> streams;
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    // Each level runs until its Select call returns 0, and is unselected again before the next
    // sibling is tried.
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 3, system) != 0; ++system) {
            for (int stave = 0; SelectStave(context, 3, stave) != 0; ++stave) {
                std::uint8_t* block = context->m_aCursors[3].m_pStave;
                // The used bytes are copied, so the result stays valid when the cursor moves on.
                streams.emplace_back(StaveStreamOf(block),
                                     StaveStreamOf(block) + StaveHeaderOf(block)->m_nUsed);
                UnselectStave(context, 3);
            }
            UnselectSystem(context, 3);
        }
        UnselectPage(context, 3);
    }
    // Cursor 3 ends up reset, so a context passed through here must have its path set again before
    // it can serve as a builder's source.
    ResetCursor(context, 3);
    return streams;
}

} // namespace

// The barlines of every new system are merged as it is built, and the
// measures numbered once when every page is: the numbers run on across the
// systems, and both staves of a system carry the same ones.
TEST(ScoreFromParts, TheMeasuresAreNumberedAcrossTheSystems)
{
    RecordingMidiLink link;
    CEMFDoc source;
    makeSource(source, 3);
    constexpr int kBarlineKind = 1;
    for (int system = 0; system < 3; ++system) {
        // Before each staff's chord (at kMarkX and 10 units a part to its
        // right), and one after them.
        for (const int x : {kMarkX - 40, kMarkX + 60}) {
            ASSERT_TRUE(selectStave(source, 0, 0, system, 0));
            SRect rect{};
            ASSERT_NE(source.GetScore()->GetSystemRect(0, rect), 0);
            const auto y = static_cast<std::int16_t>(rect.top + 10);
            ASSERT_GE(InsertBarlineAt(contextOf(source), SPoint{static_cast<std::int16_t>(x), y}, kBarlineKind),
                      0);
        }
    }
    ResetCursor(contextOf(source), 0);
    SelectScorePart(contextOf(source), 0, 0);
    CopyCursorPath(contextOf(source), 0, 3);
    CEMFDoc doc;
    ASSERT_TRUE(doc.CreateScore());
    // The barlines were inserted with part 0's staff selected, but that part isn't kept; the
    // staves of parts 1 and 3 must have barlines of their own.
    const int keep[] = {0, 1, 0, 1};
    OldPartMap map{};
    ASSERT_EQ(BuildScorePartFromParts(doc.GetHeader(), contextOf(doc), contextOf(source), keep, 4, {}, map,
                                      true),
              1);
    const auto built = staveStreams(contextOf(doc));
    // The streams come system by system, so those of system s are at 2s and 2s + 1.
    ASSERT_EQ(built.size(), 6u) << "three systems of two staves";
    std::vector<std::vector<int>> measures;
    for (const auto& stream : built) {
        measures.emplace_back();
        // Byte 4 of a record holds its length, which is the step to the next one. The walk stops
        // when fewer than five bytes remain or the length is 0, which would otherwise loop
        // forever.
        for (std::size_t at = 0; at + 5 <= stream.size() && stream[at + 4] != 0; at += stream[at + 4])
            if (HasTag(stream.data() + at, "barl"))
                measures.back().push_back(BarlineView(stream.data() + at).m_nMeasure);
    }
    std::vector<int> counted;
    for (std::size_t system = 0; system < 3; ++system) {
        EXPECT_EQ(measures[2 * system], measures[2 * system + 1]) << "system " << system;
        EXPECT_GE(measures[2 * system].size(), 2u) << "system " << system;
        // One staff per system is enough, since both were just compared. Barlines with a number of
        // 0 or less are left out of the order check.
        for (const int number : measures[2 * system])
            if (number > 0)
                counted.push_back(number);
    }
    // Without enough numbers the loop below could pass with nothing to compare.
    ASSERT_GE(counted.size(), 3u);
    // Numbers must rise strictly, so a count that starts again in a later system fails; gaps are
    // allowed.
    for (std::size_t n = 1; n < counted.size(); ++n)
        EXPECT_GT(counted[n], counted[n - 1]) << "measure numbers run on";
}
