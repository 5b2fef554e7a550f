// File > Recognize's new score: the user's pages from Begin Recognition
// recognised into a fresh score, or no document at all.

#include "app/app_flags.h"
#include "app/new_score_modes.h"
#include "app/recognize_document.h"
#include "dialogs/new_doc_dialog.h"
#include "images/image_files.h"
#include "images/page_list.h"
#include "platform/vov_document_block.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "store/vov_object.h"
#include "support/recording_midi_link.h"
#include "support/scripted_message_box.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// An engraved page of five systems holding fourteen staves in all.
const std::string kGroupsPage =
    (std::filesystem::path(ORVANTA_RECOGNITION_DATA) / "groups-1.tif").string();

// Begin Recognition as a user answers it: a part named by the file, then
// the chosen pages; or Cancel.
struct ScriptedBeginRecognition : IBeginRecognition {
    bool begin = true;
    std::vector<std::string> files;
    int shown = 0;
    int optionsShown = 0;
    bool RunOptions() override
    {
        ++optionsShown;
        return begin;
    }
    // The levels proposed, and the answer given to each (none: the level
    // proposed).
    std::vector<int> thresholdsAsked;
    std::optional<int> thresholdAnswer;
    int AskThreshold(int proposedLevel) override
    {
        thresholdsAsked.push_back(proposedLevel);
        return thresholdAnswer.value_or(proposedLevel);
    }
    bool Run(CPageList& list) override
    {
        ++shown;
        if (files.empty())
            return begin;
        list.AddTail(std::make_unique<CPageEntry>(std::filesystem::path(files.front()).stem().string(), 0,
                                                  std::make_unique<CPageList>()));
        for (const std::string& file : files)
            list.AddTail(std::make_unique<CPageEntry>(file, 1));
        return begin;
    }
};

// The paths and page numbers of the document's page list when the run saw
// it, with the list's largest page.
struct RecordingRun {
    int result = 1;
    std::vector<std::pair<std::string, int>> seen;
    bool hadScore = false;
    double maxWidth = -1.0;
    double maxHeight = -1.0;
    RecognizePages Function()
    {
        return [this](CEMFDoc& doc) {
            hadScore = doc.GetScore() != nullptr;
            maxWidth = doc.m_pPageList->m_dMaxPageWidth;
            maxHeight = doc.m_pPageList->m_dMaxPageHeight;
            for (CPageEntry* entry = doc.m_pPageList->GetHead(); entry != nullptr;
                 entry = doc.m_pPageList->GetNext())
                seen.emplace_back(entry->GetPath(), entry->GetPage());
            return result;
        };
    }
};

int barlinesOfStave(ScoreContext* context)
{
    int bars = 0;
    for (std::uint8_t* record = FirstObject(context, 3); record != nullptr; record = NextObject(context, 3))
        bars += GetObjectType(record) == OT_BARL ? 1 : 0;
    return bars;
}

} // namespace

// Without Begin Recognition and a run the command stays disabled and no
// recognised document can be made.
TEST(RecognizeMode, NeedsItsDialogAndRun)
{
    CNewScoreModes modes;
    EXPECT_FALSE(modes.CanRecognize());
    CEMFDoc doc;
    EXPECT_FALSE(modes.Recognize(doc, ""));
    EXPECT_EQ(doc.GetScore(), nullptr);
}

// The real recognition turns an engraved page into a score of one part
// with every system, stave and barline of the page.
TEST(RecognizeMode, AnEngravedPageBecomesAScore)
{
    ScriptedBeginRecognition dialog;
    dialog.files = {kGroupsPage};
    CNewScoreModes modes;
    modes.SetRecognition(&dialog, RecognizeDocumentPages);
    ASSERT_TRUE(modes.CanRecognize());
    ScriptedMessageBox box;
    CEMFDoc doc;
    ASSERT_TRUE(modes.Recognize(doc, ""));
    EXPECT_TRUE(box.Calls().empty());
    EXPECT_EQ(doc.m_pPageList, nullptr) << "the page list lives only for the recognition";
    EXPECT_EQ(doc.m_bHasPageImages, 1);

    ScoreContext* context = doc.GetScore()->GetContext();
    ASSERT_EQ(GetScorePartCount(context), 1) << "the fresh score holds only the recognised part";
    ResetCursor(context, 3);
    ASSERT_NE(SelectScorePart(context, 3, 0), 0);
    EXPECT_STREQ(GetScorePartName(context, 3), "groups-1");
    EXPECT_EQ(GetPageCount(context, 3), 1);
    ASSERT_NE(SelectPage(context, 3, 0), 0);
    ASSERT_EQ(GetSystemCount(context, 3), 5);
    int staves = 0;
    for (int system = 0; SelectSystem(context, 3, system); ++system) {
        for (int stave = 0; SelectStave(context, 3, stave); ++stave) {
            ++staves;
            EXPECT_GT(barlinesOfStave(context), 0) << "system " << system << " stave " << stave;
            UnselectStave(context, 3);
        }
        UnselectSystem(context, 3);
    }
    EXPECT_EQ(staves, 14);
    ResetCursor(context, 3);
}

// How each way out of the recognition leaves the document and what the user
// is told.
TEST(RecognizeMode, CancelAndFailureMakeNoDocument)
{
    struct Row {
        const char* name;
        bool begin;
        int result;
        bool made;
        bool ran;
        bool told;
    };
    const Row rows[] = {
        {"Cancel in Begin Recognition: silent, no run", false, 1, false, false, false},
        {"a failed or cancelled run: message 40", true, -1, false, true, true},
        {"a run that recognised pages", true, 2, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedBeginRecognition dialog;
        dialog.begin = row.begin;
        dialog.files = {"/pages/Suite.tif"};
        RecordingRun run;
        run.result = row.result;
        CNewScoreModes modes;
        modes.SetRecognition(&dialog, run.Function());
        std::vector<int> posted;
        modes.SetCommandPoster([&posted](int id) { posted.push_back(id); });
        const std::uint16_t recognitions = g_VovDocBlock.RecognitionCount();
        ScriptedMessageBox box;
        CEMFDoc doc;
        EXPECT_EQ(modes.Recognize(doc, ""), row.made);
        // A recognised score is counted, then the unify after recognition
        // and the System Report follow it.
        EXPECT_EQ(g_VovDocBlock.RecognitionCount(), recognitions + (row.made ? 1 : 0));
        EXPECT_EQ(posted, (row.made ? std::vector<int>{61473, 61479} : std::vector<int>{}));
        EXPECT_EQ(dialog.shown, 1);
        EXPECT_EQ(!run.seen.empty(), row.ran);
        EXPECT_EQ(run.hadScore, row.ran) << "the run recognises into a fresh score";
        EXPECT_EQ(doc.GetScore() != nullptr, row.made);
        EXPECT_EQ(doc.m_pPageList, nullptr);
        ASSERT_EQ(box.Calls().size(), row.told ? 1U : 0U);
        if (row.told) {
            EXPECT_EQ(box.Calls()[0].Text(), "Recognition failed or canceled");
            EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Warning);
        }
    }
}

// Pages recognised into the open score: the score keeps its parts, is
// modified and counted, and its journal starts from it when the recognised
// part is its only one; a failed run says so and leaves the score's
// modified state alone.
TEST(RecognizeMode, PagesRecognisedIntoTheOpenScore)
{
    struct Row {
        const char* name;
        int result;
        bool recognised;
    };
    const Row rows[] = {
        {"a failed or cancelled run: message 40", -1, false},
        {"a run that recognised pages", 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedBeginRecognition dialog;
        dialog.files = {"/scans/page1.tif"};
        RecordingRun run;
        run.result = row.result;
        CNewScoreModes modes;
        modes.SetRecognition(&dialog, run.Function());
        std::vector<int> posted;
        modes.SetCommandPoster([&posted](int id) { posted.push_back(id); });
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ScoreContext* context = doc.GetScore()->GetContext();
        const std::uint16_t recognitions = g_VovDocBlock.RecognitionCount();
        ScriptedMessageBox box;
        EXPECT_EQ(modes.RecognizeIntoDocument(doc, ""), row.recognised);
        EXPECT_TRUE(run.hadScore);
        EXPECT_EQ(doc.GetScore()->GetContext(), context) << "the open score, not a fresh one";
        EXPECT_EQ(doc.m_pPageList, nullptr);
        EXPECT_EQ(doc.IsModified(), row.recognised);
        EXPECT_EQ(doc.m_bHasPageImages, row.recognised ? 1 : 0);
        EXPECT_EQ(g_VovDocBlock.RecognitionCount(), recognitions + (row.recognised ? 1 : 0));
        EXPECT_TRUE(posted.empty());
        if (row.recognised) {
            EXPECT_EQ(CanUndo(doc.GetHeader()), 0) << "one score part: the journal starts here";
        }
        ASSERT_EQ(box.Calls().size(), row.recognised ? 0U : 1U);
        if (!row.recognised) {
            EXPECT_EQ(box.Calls()[0].Text(), "Recognition failed or canceled");
        }
    }
}

// A pending scan file is recognised without Begin Recognition: a part named
// by the file, then each of its pages, once the user has begun it from
// Recognition Options; Cancel there makes no document and runs nothing.
TEST(RecognizeMode, APendingScanIsRecognisedPageByPage)
{
    ScriptedBeginRecognition dialog;
    RecordingRun run;
    CNewScoreModes modes;
    modes.SetRecognition(&dialog, run.Function());
    CEMFDoc doc;
    ASSERT_TRUE(modes.Recognize(doc, kGroupsPage));
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(dialog.optionsShown, 1);
    EXPECT_EQ(run.seen, (std::vector<std::pair<std::string, int>>{{"groups-1", 0}, {kGroupsPage, 1}}));
    // 2480 x 3508 pixels at 300 dpi: an A4 page.
    EXPECT_NEAR(run.maxWidth, 2480 / 300.0, 0.01);
    EXPECT_NEAR(run.maxHeight, 3508 / 300.0, 0.01);

    dialog.begin = false;
    run.seen.clear();
    CEMFDoc cancelled;
    EXPECT_FALSE(modes.Recognize(cancelled, kGroupsPage));
    EXPECT_EQ(dialog.optionsShown, 2);
    EXPECT_TRUE(run.seen.empty());
    EXPECT_EQ(cancelled.GetScore(), nullptr);
    EXPECT_EQ(cancelled.m_pPageList, nullptr);
}

// The first page is read once: the page list's measuring keeps it for the
// recognition, which begins with it; every later page is read again when
// its turn comes, so that a long list does not hold all its pages at once.
TEST(RecognizeMode, TheFirstPageIsReadOnce)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvanta_first_page_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string first = (folder / "first.tif").string();
    const std::string second = (folder / "second.tif").string();
    std::filesystem::copy_file(kGroupsPage, first);
    std::filesystem::copy_file(kGroupsPage, second);
    ScriptedBeginRecognition dialog;
    dialog.files = {first, second};
    bool firstHeld = false;
    bool secondHeld = true;
    CNewScoreModes modes;
    modes.SetRecognition(&dialog, [&](CEMFDoc& doc) {
        // Whatever is read from here on is gone.
        std::filesystem::remove_all(folder);
        CPageList& list = *doc.m_pPageList;
        list.GetHead();
        firstHeld = list.GetNext()->GetImage().GetBits() != nullptr;
        secondHeld = list.GetNext()->GetImage().GetBits() != nullptr;
        return 1;
    });
    ScriptedMessageBox box;
    CEMFDoc doc;
    EXPECT_TRUE(modes.Recognize(doc, ""));
    EXPECT_TRUE(firstHeld);
    EXPECT_FALSE(secondHeld);
    std::filesystem::remove_all(folder);
}

// A pending scan saved in grey is turned into black and white as the
// recognition reads it: the level is asked for once, proposed as the
// loader's automatic level; the page is recognised at the level answered.
// A page in black and white asks nothing.
TEST(RecognizeMode, AGreyPageIsAskedForItsLevelOnce)
{
    const std::string grey =
        (std::filesystem::path(ORVANTA_IMAGE_PAGES) / "melody_grey.tif").string();
    int automatic = -1;
    int compression = 0;
    ImageListPtr pages(ImageLoadFileBinary(grey.c_str(), &compression, [&](int, int proposed) {
        automatic = proposed;
        return proposed;
    }));
    ASSERT_TRUE(pages);
    ScriptedBeginRecognition dialog;
    dialog.thresholdAnswer = 128;
    CNewScoreModes modes;
    modes.SetRecognition(&dialog, RecognizeDocumentPages);
    ScriptedMessageBox box;
    CEMFDoc doc;
    ASSERT_TRUE(modes.Recognize(doc, grey));
    EXPECT_EQ(dialog.thresholdsAsked, std::vector<int>{automatic});
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    ASSERT_NE(SelectScorePart(context, 3, 0), 0);
    ASSERT_NE(SelectPage(context, 3, 0), 0);
    EXPECT_EQ(GetSystemCount(context, 3), 3) << "the melody's three systems";
    ResetCursor(context, 3);

    ScriptedBeginRecognition binaryDialog;
    CNewScoreModes binaryModes;
    binaryModes.SetRecognition(&binaryDialog, RecognizeDocumentPages);
    CEMFDoc binary;
    ASSERT_TRUE(binaryModes.Recognize(binary, kGroupsPage));
    EXPECT_TRUE(binaryDialog.thresholdsAsked.empty());
}

// A score recognised from page1.tif has no file yet: it proposes page1.vov
// for its first save, which therefore asks where, instead of writing over a
// score that may already carry that name; and it counts as unsaved, so that
// nothing closes it without a question.
TEST(RecognizeMode, TheFirstImageNameIsOnlyProposed)
{
    ScriptedBeginRecognition dialog;
    dialog.files = {"/scans/page1.tif", "/scans/page2.tif"};
    RecordingRun run;
    CNewScoreModes modes;
    modes.SetRecognition(&dialog, run.Function());
    CEMFDoc doc;
    ASSERT_TRUE(modes.Recognize(doc, ""));
    EXPECT_TRUE(doc.m_strPathName.empty());
    EXPECT_EQ(doc.m_strProposedName, "page1.vov");
    EXPECT_TRUE(doc.IsModified()) << "whatever the System Report's answer";
}

// Notes of a third or fourth voice dropped under a voice limit: the
// question, or with it switched off the remembered answer, decides whether
// the pages are recognised again reading every voice.
TEST(RecognizeMode, DroppedVoicesMayBeRecognisedAgain)
{
    struct Row {
        const char* name;
        std::uint8_t voices;
        bool ask;
        bool rememberedContinue;
        bool answerAgain;
        int runs;
        std::uint8_t voicesAfter;
        bool asked;
    };
    const Row rows[] = {
        {"asked: Re-Recognize", 3, true, true, true, 2, 4, true},
        {"asked: Continue", 3, true, false, false, 1, 3, true},
        {"remembered Continue", 3, false, true, true, 1, 3, false},
        {"remembered Re-Recognize", 3, false, false, false, 2, 4, false},
        {"already without limits", 4, true, true, true, 1, 4, false},
    };
    const std::uint32_t savedFlags = GetAppFlags();
    const std::uint8_t savedVoices = g_VovDocBlock.Byte(40);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetAppFlags(savedFlags);
        SetAppFlag(kAppFlagAskDroppedVoices, row.ask);
        SetAppFlag(kAppFlagDroppedVoicesAnswer, row.rememberedContinue);
        g_VovDocBlock.SetByte(40, row.voices);
        ScriptedBeginRecognition dialog;
        dialog.files = {"/scans/page1.tif"};
        int runs = 0;
        CNewScoreModes modes;
        // The first run drops voices: its score part carries the mark.
        modes.SetRecognition(&dialog, [&runs](CEMFDoc& doc) {
            ScoreContext* context = doc.GetScore()->GetContext();
            ResetCursor(context, 0);
            InsertScorePart(doc.GetHeader(), context, 0, "page1", "");
            if (runs++ == 0)
                GetScoreCursor(context, 0)->m_pScorePart->m_bFlags3 |= 0x80;
            ResetCursor(context, 0);
            return 1;
        });
        int asked = 0;
        modes.SetDroppedVoicesQuestion([&](bool& dontAskAgain) {
            ++asked;
            dontAskAgain = true;
            return row.answerAgain;
        });
        CEMFDoc doc;
        ASSERT_TRUE(modes.Recognize(doc, ""));
        EXPECT_EQ(runs, row.runs);
        EXPECT_EQ(g_VovDocBlock.Byte(40), row.voicesAfter);
        EXPECT_EQ(asked, row.asked ? 1 : 0);
        if (row.asked) {
            EXPECT_FALSE(TestAppFlag(kAppFlagAskDroppedVoices)) << "the ticked box stops the question";
            EXPECT_EQ(TestAppFlag(kAppFlagDroppedVoicesAnswer), !row.answerAgain);
        }
    }
    SetAppFlags(savedFlags);
    g_VovDocBlock.SetByte(40, savedVoices);
}

// A conversion during the recognition that had to put a stem into the last
// voice lane counts as dropped voices: the flag is reset before each run
// and read after it.
TEST(RecognizeMode, AVoiceOverflowOfTheConversionCountsAsDroppedVoices)
{
    struct Row {
        const char* name;
        bool overflow; // the first run's conversion overflows
        int runs;
    };
    const Row rows[] = {{"overflow", true, 2}, {"no overflow", false, 1}};
    const std::uint32_t savedFlags = GetAppFlags();
    const std::uint8_t savedVoices = g_VovDocBlock.Byte(40);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The remembered answer Re-Recognize, not asked.
        SetAppFlags(savedFlags);
        SetAppFlag(kAppFlagAskDroppedVoices, false);
        SetAppFlag(kAppFlagDroppedVoicesAnswer, false);
        g_VovDocBlock.SetByte(40, 3);
        RecordingMidiLink link;
        link.m_bVoiceOverflow = true; // left over from an earlier conversion
        ScriptedBeginRecognition dialog;
        dialog.files = {"/scans/page1.tif"};
        int runs = 0;
        CNewScoreModes modes;
        modes.SetRecognition(&dialog, [&](CEMFDoc& doc) {
            ScoreContext* context = doc.GetScore()->GetContext();
            ResetCursor(context, 0);
            InsertScorePart(doc.GetHeader(), context, 0, "page1", "");
            ResetCursor(context, 0);
            if (runs++ == 0 && row.overflow)
                link.m_bVoiceOverflow = true;
            return 1;
        });
        CEMFDoc doc;
        ASSERT_TRUE(modes.Recognize(doc, ""));
        EXPECT_EQ(runs, row.runs);
        EXPECT_EQ(link.m_nOverflowResets, row.runs);
    }
    SetAppFlags(savedFlags);
    g_VovDocBlock.SetByte(40, savedVoices);
}
