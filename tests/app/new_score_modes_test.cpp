#include "app/new_score_modes.h"
#include "dialogs/new_doc_dialog.h"
#include "platform/vov_document_block.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Answers as scripted and keeps the record it was shown.
struct ScriptedNewDocDialog : INewDocDialog {
    bool answer = true;
    int systems = 0;
    NewScoreSettings shown;
    bool DoModalNew(NewScoreSettings& record) override
    {
        shown = record;
        if (systems > 0)
            record.m_nSystems = systems;
        return answer;
    }
};

int systemsOfFirstPage(CEMFDoc& doc)
{
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    if (!SelectScorePart(context, 3, 0) || !SelectPage(context, 3, 0))
        return -1;
    const int count = GetSystemCount(context, 3);
    ResetCursor(context, 3);
    return count;
}

} // namespace

// The dialog is shown the stored record with tempo 120; Cancel makes no
// score, OK builds the score of the record as the dialog left it.
TEST(NewScoreModes, TheNewDocumentDialogDecidesTheScore)
{
    struct Row {
        const char* name;
        bool answer;
        int systems;
        bool made;
        int expectedSystems;
    };
    const Row rows[] = {
        {"Cancel makes no score", false, 0, false, -1},
        {"OK with the stored record", true, 0, true, 8},
        {"OK with three systems", true, 3, true, 3},
    };
    for (const Row& row : rows) {
        ScriptedNewDocDialog dialog;
        dialog.answer = row.answer;
        dialog.systems = row.systems;
        CNewScoreModes modes(&dialog);
        CEMFDoc doc;
        EXPECT_EQ(modes.RunNewDocumentDialog(doc), row.made) << row.name;
        EXPECT_EQ(dialog.shown.m_nTempo, 120) << row.name;
        EXPECT_EQ(dialog.shown.m_nSystemType, kSystemTypeSolo) << row.name;
        EXPECT_EQ(doc.GetScore() != nullptr, row.made) << row.name;
        if (row.made) {
            EXPECT_EQ(systemsOfFirstPage(doc), row.expectedSystems) << row.name;
        }
    }
}

// The part name typed names the new score's part, the label its staves
// show; without one the part keeps its template's name.
TEST(NewScoreModes, ThePartNameTypedNamesThePart)
{
    struct Row {
        const char* typed;
        const char* name;
        const char* abbreviation;
    };
    const Row rows[] = {{"Flute", "Flute", "Flute"}, {"", "Violin I", "Vio1"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        struct NamingDialog : INewDocDialog {
            std::string typed;
            bool DoModalNew(NewScoreSettings& record) override
            {
                record.m_strPartName = typed;
                return true;
            }
        } dialog;
        dialog.typed = row.typed;
        CNewScoreModes modes(&dialog);
        CEMFDoc doc;
        ASSERT_TRUE(modes.RunNewDocumentDialog(doc));
        ScoreContext* context = doc.GetScore()->GetContext();
        ResetCursor(context, 3);
        ASSERT_NE(SelectScorePart(context, 3, 0), 0);
        const ScorePart* part = GetScoreCursor(context, 3)->m_pScorePart;
        EXPECT_EQ(GetInstrumentName(part->m_aParts, 0, &context->m_Templates), row.name);
        EXPECT_EQ(GetInstrumentShortName(part->m_aParts, 0, &context->m_Templates),
                  row.abbreviation);
        EXPECT_EQ(std::string(part->m_szName), row.typed) << "the score part's own name";
        ResetCursor(context, 3);
    }
}

// MIDI to notation: a failed conversion leaves no document and posts
// nothing; a converted score counts one more conversion and posts Save As,
// since it has no file of its own yet.
TEST(NewScoreModes, AConvertedScoreAsksToBeSaved)
{
    for (const bool converts : {false, true}) {
        SCOPED_TRACE(converts ? "converted" : "failed");
        CNewScoreModes modes;
        std::vector<int> posted;
        modes.SetCommandPoster([&posted](int id) { posted.push_back(id); });
        MidiConversion conversion;
        conversion.m_fnNames = [](std::string& path, std::string& title) {
            path = "/music/Song.vov";
            title = "Song.vov";
            return true;
        };
        conversion.m_fnConvert = [converts](CEMFDoc& doc) {
            NewScoreSettings record = StoredNewDocumentRecord();
            return converts ? doc.GetScore()->CreateNewScore(record) : 0;
        };
        modes.SetMidiConversion(conversion);
        const std::uint16_t conversions = g_VovDocBlock.ConversionCount();
        CEMFDoc doc;
        EXPECT_EQ(modes.ConvertMidi(doc), converts);
        EXPECT_EQ(doc.GetScore() != nullptr, converts);
        EXPECT_EQ(posted, (converts ? std::vector<int>{57604} : std::vector<int>{}));
        EXPECT_EQ(g_VovDocBlock.ConversionCount(), conversions + (converts ? 1 : 0));
    }
}
