// The set-up of a recognised score and the System Report that follows it.

#include "dialogs/new_doc_dialog.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "support/recording_midi_link.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/commands/recognized_score.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

struct RecognizedDoc {
    RecordingMidiLink link;
    CEMFDoc doc;
    explicit RecognizedDoc(int systems = 8)
    {
        NewScoreSettings record = StoredNewDocumentRecord();
        record.m_nSystems = systems;
        CreateFromNewDocDialog(doc, record);
    }
    ScoreContext* context() { return doc.GetScore()->GetContext(); }
};

// Gives the first system's time signature the numerator.
void setFirstNumerator(ScoreContext* context, int numerator)
{
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    SelectPage(context, 3, 0);
    SelectSystem(context, 3, 0);
    SelectStave(context, 3, 0);
    std::uint8_t* stream = GetObjectStream(context, 3);
    const int last = GetStaveHeader(context, 3)->m_nLastObject;
    for (int at = 0; at <= last && stream[at + 4] != 0; at += stream[at + 4]) {
        if (GetObjectType(stream + at) == OT_TMSG)
            reinterpret_cast<TimeSignatureRecord*>(stream + at)->m_bNumerator =
                static_cast<std::uint8_t>(numerator);
    }
    ResetCursor(context, 3);
}

struct ScriptedReportHost : ISystemReportHost {
    SystemReportButton button = SystemReportButton::Cancel;
    bool dontShow = false;
    int shown = 0;
    SystemReportFigures figures;
    // The commands in the order asked: "post <id>" or "run <id>".
    std::vector<std::string> commands;
    std::vector<std::string> opened;
    SystemReportButton ShowReport(const SystemReportFigures& f, bool& dontShowAgain) override
    {
        ++shown;
        figures = f;
        dontShowAgain = dontShow;
        return button;
    }
    void PostCommand(int id) override { commands.push_back("post " + std::to_string(id)); }
    void RunCommand(int id) override { commands.push_back("run " + std::to_string(id)); }
    void OpenImage(const std::string& path) override { opened.push_back(path); }
};

// A barline's x (byte 18), measure number (byte 20) and box left.
struct BarlineNumbers {
    int x;
    int measure;
    int left;
};

// The barlines of every system of the score, stave by stave; with `clear`,
// bytes 18 and 20 are set to 0 first, as the recognition writes them.
std::vector<std::vector<std::vector<BarlineNumbers>>> barlineNumbers(ScoreContext* context,
                                                                     bool clear = false)
{
    std::vector<std::vector<std::vector<BarlineNumbers>>> systems;
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 3, system) != 0; ++system) {
            auto& staves = systems.emplace_back();
            for (int stave = 0; SelectStave(context, 3, stave) != 0; ++stave) {
                auto& bars = staves.emplace_back();
                for (std::uint8_t* record = FirstObject(context, 3); record != nullptr;
                     record = NextObject(context, 3)) {
                    if (GetObjectType(record) != OT_BARL)
                        continue;
                    auto* barline = reinterpret_cast<BarlineRecord*>(record);
                    if (clear) {
                        barline->m_nX = 0;
                        barline->m_nMeasure = 0;
                    }
                    bars.push_back(
                        {barline->m_nX, barline->m_nMeasure, barline->m_Header.m_rcBox.left});
                }
                UnselectStave(context, 3);
            }
            UnselectSystem(context, 3);
        }
        UnselectPage(context, 3);
    }
    ResetCursor(context, 3);
    return systems;
}

} // namespace

// A score that opens in 2/4 plays at half its tempo; in 4/4 or common time
// it keeps it. The MIDI document gets the tempo, the score's name is only
// proposed (the first image's, with ".vov"), the MIDI is settled, and the
// score, in no file yet, counts as changed.
TEST(RecognizedScore, SetUpTempoAndName)
{
    struct Row {
        const char* name;
        int numerator;
        int tempo;
    };
    const Row rows[] = {{"2/4", 2, 60}, {"4/4", 4, 120}, {"common time", 0, 120}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecognizedDoc score;
        score.context()->m_nTempo = 120;
        setFirstNumerator(score.context(), row.numerator);
        score.doc.SetModifiedFlag(false);
        SetUpRecognizedScore(score.doc, "/scans/page1.tif");
        EXPECT_EQ(score.context()->m_nTempo, row.tempo);
        ASSERT_FALSE(score.link.m_aTempos.empty());
        EXPECT_EQ(score.link.m_aTempos.back(), row.tempo);
        EXPECT_TRUE(score.doc.m_strPathName.empty()) << "the first save asks where";
        EXPECT_EQ(score.doc.m_strProposedName, "/scans/page1.vov");
        ASSERT_FALSE(score.link.m_aRenamed.empty());
        EXPECT_EQ(score.link.m_aRenamed.back().first, "/scans/page1.vov");
        ASSERT_FALSE(score.link.m_aMidiModified.empty());
        EXPECT_FALSE(score.link.m_aMidiModified.back());
        EXPECT_TRUE(score.doc.IsModified())
            << "a score in no file asks before it closes, whatever the System Report's answer";
    }
}

// Recognised barlines come without their x and measure number (bytes 18
// and 20); the set-up numbers them as barlines put in by hand are: every
// barline of a system column takes the first stave's barline's x, and the
// measures are numbered as the new score's own barlines were.
TEST(RecognizedScore, BarlinesAreNumberedAsHandMadeOnes)
{
    NewScoreSettings record = StoredNewDocumentRecord();
    record.m_StaffTable.m_nCount = 2;
    record.m_StaffTable.m_aEntries[1] = record.m_StaffTable.m_aEntries[0];
    record.m_StaffTable.m_aEntries[1].m_bPart = 1;
    record.m_StaffTable.m_aEntries[1].m_bStaveSlot = 1;
    record.m_nStavesPerSystem = 2;
    record.m_nSystems = 3;
    RecordingMidiLink link;
    CEMFDoc doc;
    ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
    ScoreContext* context = doc.GetScore()->GetContext();
    const auto byHand = barlineNumbers(context);
    barlineNumbers(context, true);
    SetUpRecognizedScore(doc, "page1.tif");
    const auto recognised = barlineNumbers(doc.GetScore()->GetContext());
    ASSERT_EQ(recognised.size(), 3u);
    for (std::size_t system = 0; system < recognised.size(); ++system) {
        SCOPED_TRACE(system);
        ASSERT_EQ(recognised[system].size(), 2u);
        const auto& first = recognised[system][0];
        ASSERT_FALSE(first.empty());
        for (const auto& stave : recognised[system]) {
            ASSERT_EQ(stave.size(), first.size());
            for (std::size_t bar = 0; bar < stave.size(); ++bar) {
                SCOPED_TRACE(bar);
                EXPECT_EQ(stave[bar].x, first[bar].left) << "the column's x";
                EXPECT_NE(stave[bar].measure, 0);
                EXPECT_EQ(stave[bar].measure, byHand[system][0][bar].measure);
            }
        }
    }
}

// The dropped-voices mark of a score part counts as the recognition's
// report.
TEST(RecognizedScore, DroppedVoicesFromThePartMark)
{
    RecognizedDoc score;
    EXPECT_TRUE(RecognitionDroppedVoices(score.doc, true));
    EXPECT_FALSE(RecognitionDroppedVoices(score.doc, false));
    ResetCursor(score.context(), 3);
    SelectScorePart(score.context(), 3, 0);
    GetScoreCursor(score.context(), 3)->m_pScorePart->m_bFlags3 |= 0x80;
    ResetCursor(score.context(), 3);
    EXPECT_TRUE(RecognitionDroppedVoices(score.doc, false));
    SetUpRecognizedScore(score.doc, "page1.tif");
    SelectScorePart(score.context(), 3, 0);
    EXPECT_EQ(GetScoreCursor(score.context(), 3)->m_pScorePart->m_bFlags3, 0x84)
        << "flags as a read file leaves them";
    ResetCursor(score.context(), 3);
}

// The recognised score's MIDI is built with the conversion repairing its
// voices, and only that build.
TEST(RecognizedScore, TheFirstBuildRepairsVoices)
{
    RecognizedDoc score;
    score.link.m_aRebuildCalls.clear();
    SetUpRecognizedScore(score.doc, "page1.tif");
    EXPECT_EQ(score.link.m_aVoiceRepair, (std::vector<bool>{true, false}));
    ASSERT_FALSE(score.link.m_aRebuildCalls.empty());
    const auto& first = score.link.m_aRebuildCalls.front();
    EXPECT_TRUE(first.voiceRepair);
    EXPECT_EQ(first.cursor, 0);
    EXPECT_EQ(first.textId, 256);
    for (std::size_t n = 1; n < score.link.m_aRebuildCalls.size(); ++n)
        EXPECT_FALSE(score.link.m_aRebuildCalls[n].voiceRepair) << "rebuild " << n;
}

// The System Report's figures and what each button does next.
TEST(SystemReport, FiguresAndButtons)
{
    struct Row {
        const char* name;
        unsigned flags;
        SystemReportButton button;
        bool dontShow;
        std::vector<std::string> commands;
        bool modified;
        unsigned flagsAfter;
        int shown;
    };
    const std::vector<Row> rows = {
        {"switched off: Save As", 0, SystemReportButton::OpenScore, false, {"post 57604"}, true, 0, 0},
        {"Open VOV file", kAppShowSystemReport, SystemReportButton::OpenScore, false, {"post 57604"},
         true, kAppShowSystemReport, 1},
        // The System Manager has closed before Save As is posted.
        {"Open Super System", kAppShowSystemReport, SystemReportButton::OpenSuperSystem, false,
         {"run 32819", "post 57604"}, true, kAppShowSystemReport, 1},
        {"Cancel, not again", kAppShowSystemReport, SystemReportButton::Cancel, true, {}, false, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecognizedDoc score(8);
        ScriptedReportHost host;
        host.button = row.button;
        host.dontShow = row.dontShow;
        unsigned flags = row.flags;
        RunSystemReport(score.doc, host, flags);
        EXPECT_EQ(host.shown, row.shown);
        EXPECT_EQ(host.commands, row.commands);
        EXPECT_EQ(score.doc.IsModified(), row.modified);
        EXPECT_EQ(flags, row.flagsAfter);
        EXPECT_EQ(score.doc.m_bSystemManagerMode, row.button == SystemReportButton::OpenSuperSystem);
        if (row.shown != 0) {
            EXPECT_EQ(host.figures.m_nSystems, 8);
            EXPECT_EQ(host.figures.m_nPages, 1);
            EXPECT_EQ(host.figures.m_nMostStaves, 1);
            EXPECT_EQ(host.figures.m_nMostCount, 8);
            EXPECT_EQ(host.figures.m_nMostPage, 1);
            EXPECT_EQ(host.figures.m_nFewestStaves, 1);
            EXPECT_EQ(host.figures.m_nFewestCount, 8);
        }
    }
}
