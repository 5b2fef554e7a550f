// The clean-up after recognition and Join Voices, with the score passes
// scripted.

#include "dialogs/new_doc_dialog.h"
#include "platform/vov_document_block.h"
#include "support/recording_midi_link.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/commands/recognition_cleanup.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Records every pass as a word, the joins with their arguments.
struct ScriptedPasses : IScorePasses {
    ScriptedPasses() { m_pPrevious = SetScorePasses(this); }
    ~ScriptedPasses() override { SetScorePasses(m_pPrevious); }
    void RunPass(CScore&, CleanUpPass pass) override
    {
        static const char* const names[] = {"chords", "signs", "system-end slurs", "slur beams",
                                            "unisons"};
        calls.push_back(names[static_cast<int>(pass)]);
    }
    void JoinVoicesPass(CScore&, int distance, int flag, int staffSpace) override
    {
        calls.push_back("join " + std::to_string(distance) + " " + std::to_string(flag) + " " +
                        std::to_string(staffSpace));
    }
    void AlignVertically(CScore&, int distance) override
    {
        calls.push_back("align " + std::to_string(distance));
    }
    void FitRecognizedSlurs(CScore&) override { calls.push_back("fit slurs"); }
    bool LoadChordLibrary() override
    {
        calls.push_back("chord library");
        return library;
    }
    bool library = false;
    std::vector<std::string> calls;
    IScorePasses* m_pPrevious;
};

struct ScriptedJoinDialog : IJoinVoicesDialog {
    std::optional<int> answer;
    int shown = -1;
    std::optional<int> AskDistance(int distance) override
    {
        shown = distance;
        return answer;
    }
};

struct CleanUpScore {
    RecordingMidiLink link;
    CEMFDoc doc;
    CleanUpScore()
    {
        NewScoreSettings record = StoredNewDocumentRecord();
        CreateFromNewDocDialog(doc, record);
    }
};

// Restores the "VOVDocument" block's byte the test changes.
struct SavedDocByte {
    std::size_t at;
    std::uint8_t value;
    explicit SavedDocByte(std::size_t index) : at(index), value(g_VovDocBlock.Byte(index)) {}
    ~SavedDocByte() { g_VovDocBlock.SetByte(at, value); }
};

} // namespace

// The order of the clean-up and the join distance byte 46 gives with a
// staff space of 40: 1 an eighth of it, 2 a quarter, 3 twice a quarter.
TEST(RecognitionCleanUp, PassesInOrderAndTheJoinDistance)
{
    struct Row {
        int byte46;
        const char* join;
        const char* align;
    };
    const Row rows[] = {{0, nullptr, nullptr},
                        {1, "join 5 1 40", "align 5"},
                        {2, "join 10 1 40", "align 10"},
                        {3, "join 20 1 40", "align 20"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.byte46);
        const SavedDocByte saved(46);
        g_VovDocBlock.SetByte(46, static_cast<std::uint8_t>(row.byte46));
        CleanUpScore score;
        score.doc.m_nStaffSpace = 40;
        ScriptedPasses passes;
        CleanUpAfterRecognition(score.doc);
        std::vector<std::string> expected = {"chord library", "chords", "signs"};
        if (row.join != nullptr) {
            expected.push_back(row.join);
            expected.push_back(row.align);
        }
        expected.insert(expected.end(), {"slur beams", "unisons", "fit slurs"});
        EXPECT_EQ(passes.calls, expected);
    }
}

// Edit > Join Voices asks for the distance: Cancel changes nothing, an
// answer becomes the remembered distance, and the alignment joins with that
// same distance (the menu's -1 would choose the overlap rule instead and
// refuse the pairs the pass marked apart).
TEST(JoinVoicesCommand, TheDialogsAnswer)
{
    CleanUpScore score;
    score.doc.m_nStaffSpace = 24;
    ScriptedPasses passes;
    ScriptedJoinDialog dialog;
    EXPECT_EQ(JoinVoices(score.doc, -1, 1, &dialog), 0);
    EXPECT_EQ(dialog.shown, 6) << "the remembered distance starts at 6";
    EXPECT_TRUE(passes.calls.empty());
    EXPECT_EQ(score.doc.m_nJoinDistance, 6);

    dialog.answer = 9;
    EXPECT_EQ(JoinVoices(score.doc, -1, 1, &dialog), 1);
    EXPECT_EQ(passes.calls, (std::vector<std::string>{"join 9 1 24", "align 9"}));
    EXPECT_EQ(score.doc.m_nJoinDistance, 9);

    passes.calls.clear();
    dialog.shown = -1;
    EXPECT_EQ(JoinVoices(score.doc, 4, 1, &dialog), 1) << "a given distance asks nothing";
    EXPECT_EQ(dialog.shown, -1);
    EXPECT_EQ(passes.calls, (std::vector<std::string>{"join 4 1 24", "align 4"}));
}

// Without a chord library nothing is respelled.
TEST(RecognitionCleanUp, ChordDiagramsNeedTheLibrary)
{
    CleanUpScore score;
    ScriptedPasses passes;
    EXPECT_EQ(RespellChordDiagrams(score.doc), 0);
    passes.library = true;
    EXPECT_EQ(RespellChordDiagrams(score.doc), 1);
}
