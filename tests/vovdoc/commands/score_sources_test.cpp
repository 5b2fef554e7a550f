// New scores from a MIDI conversion, a NIFF import and the visible staves
// of another score, with the converter, importer and builder scripted.

#include "dialogs/new_doc_dialog.h"
#include "editops/edit_stave_respacing.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "support/scripted_message_box.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/score_object.h"
#include "vovdoc/commands/score_sources.h"
#include "vovdoc/stave_respacing.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr int kPlaceWalk = 3;

// A second page holding `count` one-staff systems shaped as the first
// page's first system.
void addPageOfSystems(CEMFDoc& doc, int count)
{
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    SelectSystem(context, 0, 0);
    SelectStave(context, 0, 0);
    const SRect system = *GetSystemRect(context, 0);
    const SRect stave = *GetStaveRect(context, 0);
    UnselectSystem(context, 0);
    ASSERT_NE(InsertPage(doc.GetHeader(), context, 0x7FFF), 0);
    for (int n = 0; n < count; ++n) {
        ASSERT_NE(InsertSystem(doc.GetHeader(), context, n == 0 ? 0 : 0x7FFF, system), 0);
        ASSERT_NE(InsertStave(context, 0, stave), 0);
        InitStaveStream(context);
        UnselectStave(context, 0);
    }
    ResetCursor(context, 0);
}

// The converter's stand-in: a new score of `systems` systems of `staves`
// staves each, built as File > New builds one; with `staves` 0, a first
// page of one system and a second page of the others.
MidiConversion scriptedConversion(int systems, int staves, int firstRoom, int laterRoom)
{
    MidiConversion conversion;
    conversion.m_fnNames = [](std::string& path, std::string& title) {
        path = "/music/Song.vov";
        title = "Song.vov";
        return true;
    };
    conversion.m_fnConvert = [systems, staves](CEMFDoc& doc) {
        NewScoreSettings record = StoredNewDocumentRecord();
        record.m_nSystems = staves == 0 ? 1 : systems;
        record.m_nStavesPerSystem = staves == 0 ? 1 : staves;
        if (doc.GetScore()->CreateNewScore(record) == 0)
            return 0;
        if (staves == 0)
            addPageOfSystems(doc, systems - 1);
        return 1;
    };
    conversion.m_fnNameOverhang = [firstRoom, laterRoom](CScore& score, int cursor) {
        ScoreContext* context = score.GetContext();
        return GetPageIndex(context, cursor) == 0 && GetSystemIndex(context, cursor) == 0 ? firstRoom
                                                                                          : laterRoom;
    };
    return conversion;
}

// Where each system stands, with its label room and the right edge of its
// first stave and of the barline closing that stave.
struct SystemPlace {
    int page;
    SRect rect;
    int room;
    int staveLeft;
    int staveRight;
    int lastBarlineX; // page x
};

std::vector<SystemPlace> systemPlaces(ScoreContext* context)
{
    std::vector<SystemPlace> places;
    ResetCursor(context, kPlaceWalk);
    SelectScorePart(context, kPlaceWalk, 0);
    for (int page = 0; SelectPage(context, kPlaceWalk, page); ++page) {
        for (int system = 0; SelectSystem(context, kPlaceWalk, system); ++system) {
            SystemPlace place{page, *GetSystemRect(context, kPlaceWalk),
                              GetLevelStaffTable(context, kPlaceWalk)->m_nLeftIndent, 0, 0, 0};
            if (SelectStave(context, kPlaceWalk, 0)) {
                const SRect stave = *GetStaveRect(context, kPlaceWalk);
                place.staveLeft = stave.left;
                place.staveRight = stave.right;
                const std::uint8_t* stream = GetObjectStream(context, kPlaceWalk);
                const int last = GetStaveHeader(context, kPlaceWalk)->m_nLastObject;
                for (int at = 0; at <= last && stream[at + 4] != 0; at += stream[at + 4]) {
                    if (GetObjectType(stream + at) != OT_BARL)
                        continue;
                    VovObject header;
                    std::memcpy(&header, stream + at, sizeof header);
                    place.lastBarlineX = stave.left + header.m_rcBox.left + header.m_nAnchorDx;
                }
                UnselectStave(context, kPlaceWalk);
            }
            places.push_back(place);
        }
        UnselectSystem(context, kPlaceWalk);
    }
    ResetCursor(context, kPlaceWalk);
    return places;
}

} // namespace

// A converted score: the MIDI file's name is only proposed, so that the
// first save asks where (a plain Save would have written the score over the
// name the MIDI file carries); the document is modified, the journal starts
// from the converted score, and the MIDI image is settled on its ports.
TEST(ScoreFromMidi, ConvertedScoreProposesItsNameAndWaitsForSaveAs)
{
    RecordingMidiLink link;
    link.m_bBind = true;
    CEMFDoc doc;
    ASSERT_EQ(CreateFromMidi(doc, scriptedConversion(3, 1, 0, 0)), 1);
    EXPECT_TRUE(doc.m_strPathName.empty());
    EXPECT_EQ(doc.m_strProposedName, "/music/Song.vov");
    EXPECT_EQ(doc.m_strTitle, "Song.vov");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(CanUndo(doc.GetHeader()), 0);
    EXPECT_GE(link.m_nRebuilds, 1);
    EXPECT_EQ(link.m_nPortRemaps, 1);
    ASSERT_FALSE(link.m_aMidiModified.empty());
    EXPECT_FALSE(link.m_aMidiModified.back());
    ASSERT_FALSE(link.m_aRenamed.empty());
    EXPECT_EQ(link.m_aRenamed.back().first, "/music/Song.vov");
}

// A conversion that fails, or no converter at all, leaves no score.
TEST(ScoreFromMidi, FailureLeavesNoDocument)
{
    struct Row {
        const char* name;
        bool converter;
    };
    const Row rows[] = {{"the converter refuses", true}, {"no converter", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CEMFDoc doc;
        MidiConversion conversion = scriptedConversion(1, 1, 0, 0);
        if (row.converter)
            conversion.m_fnConvert = [](CEMFDoc&) { return 0; };
        else
            conversion.m_fnConvert = nullptr;
        EXPECT_EQ(CreateFromMidi(doc, conversion), 0);
        EXPECT_EQ(doc.GetScore(), nullptr);
        EXPECT_FALSE(doc.IsModified());
    }
}

// The part labels' room: the first system takes its own, every later system
// the one measured on the first later system; each system keeps its right
// edge, its staves' content compressed to the narrower room. A first page
// of a single system still gives the later systems a measured room instead
// of the "not measured" -1.
TEST(ScoreFromMidi, NameRoomKeepsEachSystemsRightEdge)
{
    struct Row {
        const char* name;
        int systems;
        int staves;
    };
    const Row rows[] = {
        {"one-staff systems, several on the first page", 4, 1},
        {"a first page of one system", 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingMidiLink link;
        CEditStaveRespacing respacing;
        IStaveRespacing* previous = SetStaveRespacing(&respacing);
        // The same score made without name room, for the places before.
        CEMFDoc plain;
        ASSERT_EQ(CreateFromMidi(plain, scriptedConversion(row.systems, row.staves, 0, 0)), 1);
        const std::vector<SystemPlace> before = systemPlaces(plain.GetScore()->GetContext());
        CEMFDoc doc;
        ASSERT_EQ(CreateFromMidi(doc, scriptedConversion(row.systems, row.staves, 240, 120)), 1);
        const std::vector<SystemPlace> after = systemPlaces(doc.GetScore()->GetContext());
        SetStaveRespacing(previous);
        ASSERT_EQ(after.size(), before.size());
        ASSERT_GT(after.size(), 1u);
        if (row.staves == 0) {
            ASSERT_EQ(after[1].page, 1) << "the first page holds one system";
        }
        for (std::size_t n = 0; n < after.size(); ++n) {
            SCOPED_TRACE("system " + std::to_string(n));
            const int room = n == 0 ? 240 : 120;
            EXPECT_EQ(after[n].room, room);
            const int change = room - before[n].room;
            EXPECT_EQ(after[n].rect.left, before[n].rect.left + change);
            EXPECT_EQ(after[n].rect.right, before[n].rect.right);
            EXPECT_EQ(after[n].staveLeft, before[n].staveLeft + change);
            EXPECT_EQ(after[n].staveRight, before[n].staveRight);
            EXPECT_NEAR(after[n].lastBarlineX, before[n].lastBarlineX, 1)
                << "the closing barline stays at the right edge";
        }
    }
}

// A NIFF import: the importer's success names the document after the file;
// its failure leaves no score.
TEST(ScoreFromNiff, TitleFromTheFileOnSuccessOnly)
{
    for (const int result : {0, 1}) {
        SCOPED_TRACE(result);
        CEMFDoc doc;
        std::string asked;
        const int made = CreateFromNiff(
            doc,
            [&](CEMFDoc&, const std::string& path) {
                asked = path;
                return result;
            },
            "/exchange/Quartet.nif");
        EXPECT_EQ(asked, "/exchange/Quartet.nif");
        EXPECT_EQ(made, result);
        EXPECT_EQ(doc.GetScore() != nullptr, result != 0);
        EXPECT_EQ(doc.m_strTitle, result != 0 ? "Quartet" : "");
        EXPECT_EQ(doc.IsModified(), result != 0);
    }
}

// Apply to New: the builder's three answers.
TEST(ScoreFromVisibleStaves, TheBuildersAnswers)
{
    struct Row {
        const char* name;
        int built;
        int made;
        bool told;
    };
    const Row rows[] = {
        {"built", 1, 1, false},
        {"no staff chosen: told", 0, 0, true},
        {"failed: silent", -1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingMidiLink link;
        CEMFDoc source;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(source, record), 1);
        ScriptedMessageBox box;
        CEMFDoc doc;
        const int made = CreateFromVisibleStaves(doc, &source, [&](CEMFDoc&, CEMFDoc& target) {
            if (row.built == 1) {
                NewScoreSettings copy = StoredNewDocumentRecord();
                target.GetScore()->CreateNewScore(copy);
            }
            return row.built;
        });
        EXPECT_EQ(made, row.made);
        EXPECT_EQ(doc.GetScore() != nullptr, row.made == 1);
        ASSERT_EQ(box.Calls().size(), row.told ? 1u : 0u);
        if (row.told) {
            EXPECT_EQ(box.Calls()[0].Text(), "No visible staves in systems.");
        }
        if (row.made == 1) {
            EXPECT_EQ(CanUndo(doc.GetHeader()), 0) << "the journal starts from the built score";
            EXPECT_EQ(link.m_nPortRemaps, 2) << "the source's and the new score's";
        }
    }
}
