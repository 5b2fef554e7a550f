// Opening and saving score documents: the id counters after an opening, the
// page-image check, damaged files, Save As with its proposals and file
// types, MIDI saves through the binding and NIFF through the exporter.

#include "vov_test_support.h"

#include "platform/message_box.h"
#include "platform/progress.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/vov_object.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/recording_midi_link.h"
#include "support/scripted_message_box.h"
#include "vovdoc/doc_open_save.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vovdoc_strings.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

class RecordingNiffExporter : public INiffExporter
{
public:
    int ExportFile(CEMFDoc&, const std::string& path) override
    {
        m_aFiles.push_back(path);
        return m_nResult;
    }
    int ExportParts(CEMFDoc&, const std::string& path, const NiffVariantFlags& flags) override
    {
        m_aParts.push_back(path);
        m_aFlags.push_back(flags);
        return m_nResult;
    }
    std::vector<std::string> m_aFiles;
    std::vector<std::string> m_aParts;
    std::vector<NiffVariantFlags> m_aFlags;
    int m_nResult = 0;
};

// Answers the document's questions from a script and records them.
class ScriptedFileHost : public IScoreFileHost
{
public:
    std::string SaveFolder() const override { return m_strFolder; }
    void SetSaveFolder(const std::string& folder) override { m_strFolder = folder; }
    std::uint32_t AppFlags() const override { return m_dwFlags; }
    void SetAppFlag(std::uint32_t bit, bool on) override { m_dwFlags = on ? m_dwFlags | bit : m_dwFlags & ~bit; }
    bool OpeningForCdWriter() const override { return m_bCdWriter; }
    std::optional<SaveAsChoice> ChooseSaveAs(const SaveAsRequest& request) override
    {
        m_aRequests.push_back(request);
        return m_Choice;
    }
    ArticulationAnswer AskArticulations(bool& dontAsk) override
    {
        ++m_nArticulationQuestions;
        dontAsk = m_bTick;
        return m_eArticulations;
    }
    NiffWarningAnswer AskNiffExportWarning(bool& dontShow) override
    {
        ++m_nNiffWarnings;
        dontShow = m_bTick;
        return m_eNiff;
    }
    void ShowErrorCheck(CEMFDoc&) override { ++m_nErrorChecks; }
    int EditMode() const override { return 0; }
    void SetEditorModeBits(std::uint32_t mask, std::uint32_t bits) override { m_aModeBits.emplace_back(mask, bits); }
    std::string Title() const override { return m_strTitle; }
    void SetPathName(const std::string& path) override { m_aPathNames.push_back(path); }
    INiffExporter* NiffExporter() override { return m_pExporter; }

    std::string m_strFolder = "/scores";
    std::uint32_t m_dwFlags = kFlagArticulationsKept | kFlagNiffExportWarning;
    bool m_bCdWriter = false;
    std::optional<SaveAsChoice> m_Choice;
    std::vector<SaveAsRequest> m_aRequests;
    bool m_bTick = false;
    ArticulationAnswer m_eArticulations = ArticulationAnswer::Leave;
    int m_nArticulationQuestions = 0;
    NiffWarningAnswer m_eNiff = NiffWarningAnswer::Export;
    int m_nNiffWarnings = 0;
    int m_nErrorChecks = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_aModeBits;
    std::string m_strTitle = "Untitled";
    std::vector<std::string> m_aPathNames;
    INiffExporter* m_pExporter = nullptr;
};

void setPageName(ScoreContext* context, int part, int page, const std::string& name)
{
    ResetCursor(context, 0);
    SelectScorePart(context, 0, part);
    SelectPage(context, 0, page);
    std::strcpy(GetPageName(context, 0), name.c_str());
}

class DocOpenSave : public ::testing::Test
{
protected:
    void SetUp() override { m_Doc.m_pFileHost = &m_Host; }
    // A score file of `shape` at `name` in the test's folder.
    std::string WriteScore(const std::string& name, ScoreShape shape = {},
                           const std::function<void(SampleScore&)>& change = {})
    {
        SampleScore sample(shape);
        if (change)
            change(sample);
        const std::string path = m_Folder.path + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, WriteToBytes(sample.score));
        return path;
    }

    TempFolder m_Folder;
    ScriptedMessageBox m_Box;
    ScriptedFileHost m_Host;
    CEMFDoc m_Doc;
};

} // namespace

// Group ids read up to 500 leave the score's counter at 501: the program's
// object ids then start past them, so no new id meets an old one.
TEST_F(DocOpenSave, OpeningRaisesTheIdCountersPastTheFilesGroups)
{
    // A score of one stave whose only record is a beam of group 500.
    TestScore store;
    CScore score(store.header, store.context);
    ASSERT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
    const int offset = AddPatternedRecord(store.context, 0, OT_BEAM, 3);
    ASSERT_GT(offset, 0);
    const std::uint16_t id = 500;
    ASSERT_EQ(GoToObject(store.context, 0, offset), offset);
    std::memcpy(GetCurrentObject(store.context, 0) + 16, &id, sizeof id);
    const std::string path = m_Folder.path + "/ids.vov";
    WriteFileBytes(path, WriteToBytes(score));
    const std::uint16_t saved = g_nNextObjId;
    g_nNextObjId = 10;
    ASSERT_TRUE(m_Doc.OnOpenDocument(path));
    EXPECT_EQ(g_nNextObjId, 502);
    EXPECT_EQ(m_Doc.GetScore()->m_nNextGroupId, 503);
    g_nNextObjId = 600;
    ASSERT_TRUE(m_Doc.OnOpenDocument(path));
    EXPECT_EQ(g_nNextObjId, 600) << "a higher program counter stays";
    EXPECT_EQ(m_Doc.GetScore()->m_nNextGroupId, 502);
    g_nNextObjId = saved;
}

// An opened score is unmodified, its folder is kept for its images and
// offered by the next Save As, the MIDI binding is built and marked
// unmodified, and the editor is put in the opened score's modes.
TEST_F(DocOpenSave, OpeningSetsUpTheDocument)
{
    RecordingMidiLink link;
    link.m_bBind = true;
    const std::string path = WriteScore("songs/a.vov", {.scoreParts = 2});
    m_Doc.SetModifiedFlag(true);
    ASSERT_TRUE(m_Doc.OnOpenDocument(path));
    EXPECT_FALSE(m_Doc.IsModified());
    EXPECT_EQ(m_Doc.m_strPathName, path);
    EXPECT_EQ(m_Doc.m_strFolder, m_Folder.path + "/songs/");
    EXPECT_EQ(m_Host.m_strFolder, m_Folder.path + "/songs");
    EXPECT_EQ(m_Doc.m_bHasPageImages, 0);
    EXPECT_EQ(link.m_nRebuilds, 1);
    EXPECT_EQ(link.m_nPortRemaps, 1);
    EXPECT_EQ(link.m_aMidiModified, std::vector<bool>{false});
    EXPECT_EQ(m_Host.m_aModeBits, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                      {kOpenedScoreModeMask, kOpenedScoreModeBits}}));
    ScoreContext* context = m_Doc.GetScore()->GetContext();
    EXPECT_EQ(GetScorePartIndex(context, 0), 0);
    EXPECT_TRUE(m_Box.Calls().empty());
}

// Images moved beside the score are found there and give no warning; an
// image found nowhere gives message 77 and the score still opens; the
// CD-writer add-on's openings check nothing.
TEST_F(DocOpenSave, OpeningChecksThePageImages)
{
    struct Row {
        const char* name;
        const char* file;     // made beside the score; null for none
        bool cdWriter;
        bool warned;
        bool modified;
    };
    const Row rows[] = {
        {"moved beside the score", "p1.tif", false, false, true},
        {"lost", nullptr, false, true, false},
        {"lost, opened for the CD writer", nullptr, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        if (row.file != nullptr)
            WriteFileBytes(folder.path + "/" + row.file, {'p'});
        SampleScore sample;
        setPageName(sample.context, 0, 0, "C:\\Scans\\p1.tif");
        const std::string path = folder.path + "/score.vov";
        WriteFileBytes(path, WriteToBytes(sample.score));
        m_Host.m_bCdWriter = row.cdWriter;
        const std::size_t before = m_Box.Calls().size();

        CEMFDoc doc;
        doc.m_pFileHost = &m_Host;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.m_bHasPageImages, 1);
        EXPECT_EQ(doc.IsModified(), row.modified) << "a mended name is a change";
        ASSERT_EQ(m_Box.Calls().size() - before, row.warned ? 1u : 0u);
        if (row.warned) {
            EXPECT_EQ(m_Box.Calls().back().textId, IDS_INVALID_IMAGE_ASSOCIATIONS);
            EXPECT_EQ(m_Box.Calls().back().icon, platform::MsgIcon::Warning);
        }
    }
}

// A damaged file fails the opening with the reader's message and leaves no
// score behind, also in a document that held one.
TEST_F(DocOpenSave, ADamagedFileLeavesNoDocument)
{
    const std::string good = WriteScore("good.vov");
    std::vector<std::uint8_t> bytes = ReadFileBytes(good);
    bytes.resize(bytes.size() / 2);
    const std::string damaged = m_Folder.path + "/damaged.vov";
    WriteFileBytes(damaged, bytes);
    ASSERT_TRUE(m_Doc.OnOpenDocument(good));

    EXPECT_FALSE(m_Doc.OnOpenDocument(damaged));
    EXPECT_EQ(m_Doc.GetScore(), nullptr);
    EXPECT_EQ(m_Doc.GetHeader(), nullptr);
    ASSERT_FALSE(m_Box.Calls().empty());
    EXPECT_EQ(m_Box.Calls().back().textId, IDS_VOV_UNEXPECTED_END);
    EXPECT_FALSE(m_Doc.IsFileBusy());
}

// A progress window whose user presses Cancel at its `at`-th chance, and
// that counts the chances.
class CancelAt : public platform::IProgressWindow
{
public:
    explicit CancelAt(int at) : m_nAt(at), m_pPrevious(platform::SetProgressWindow(this)) {}
    ~CancelAt() override { platform::SetProgressWindow(m_pPrevious); }
    void Open(bool cancel) override { m_bOfferedCancel = cancel; }
    void Close() override {}
    void ShowMessage(const std::string&) override {}
    void ShowBar(int, int, int) override {}
    void Pump() override
    {
        if (++m_nPumps == m_nAt)
            platform::ProgressCancel();
    }
    int Pumps() const { return m_nPumps; }
    bool OfferedCancel() const { return m_bOfferedCancel; }

private:
    int m_nAt;
    int m_nPumps = 0;
    bool m_bOfferedCancel = false;
    platform::IProgressWindow* m_pPrevious;
};

// Cancel at every chance the open gives, the last ones after the reading
// (the MIDI binding, the undo baseline): each leaves no document, tells
// nothing and leaves the file as it was.
TEST_F(DocOpenSave, CancelAtAnyStepOfAnOpenLeavesNoDocument)
{
    const std::string path = WriteScore("score.vov", {.pages = 2, .systems = 2, .staves = 2});
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    RecordingMidiLink link; // installs itself: the staves are registered after the reading
    int pumps = 0;
    {
        CancelAt never(0);
        ASSERT_TRUE(m_Doc.OnOpenDocument(path));
        pumps = never.Pumps();
        EXPECT_TRUE(never.OfferedCancel());
    }
    ASSERT_GT(pumps, 8) << "a chance at each of the 8 staves, and after the reading";
    for (int at = 1; at <= pumps; ++at) {
        SCOPED_TRACE(at);
        CEMFDoc doc;
        doc.m_pFileHost = &m_Host;
        CancelAt cancel(at);
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.GetScore(), nullptr);
        EXPECT_EQ(doc.GetHeader(), nullptr);
        EXPECT_EQ(doc.m_strPathName, "");
        EXPECT_FALSE(doc.IsFileBusy());
    }
    EXPECT_TRUE(m_Box.Calls().empty()) << "a Cancel is the user's own: nothing is told";
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

// Save As proposes the file's name without its extension, or for an
// untitled score the title on its page (the window's title when it has
// none), in the folder of the last score saved; the folder chosen becomes
// that folder.
TEST_F(DocOpenSave, SaveAsProposesTheNameWithoutItsExtension)
{
    struct Row {
        const char* name;
        const char* path;
        bool replace;
        const char* proposed;
        // The name a recognised or converted score proposes.
        const char* source = "";
        // The title on the score's first page (Windows-1252).
        const char* title = "";
    };
    const Row rows[] = {
        {"a named score", "/music/b.vov", true, "b", "", "Sonata"},
        {"two dots", "/music/b.old.vov", true, "b.old"},
        {"an untitled score takes the title on its page", "", true, "Sonata No. 2", "",
         " Sonata No. 2 "},
        {"a title's separators become dashes, its letters UTF-8", "", true,
         "Pr\xC3\xA9lude 1-2", "", "Pr\xE9lude 1/2"},
        {"without a title, the window's", "", true, "Untitled"},
        {"a copy of an untitled score proposes nothing", "", false, "", "", "Sonata"},
        {"a recognised score proposes its first image's name", "", true, "page1", "page1.vov",
         "Sonata"},
        {"a saved score keeps its own name", "/music/b.vov", true, "b", "page1.vov"},
    };
    ASSERT_TRUE(m_Doc.OnOpenDocument(WriteScore("source.vov")));
    m_Host.m_strFolder = "/scores";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Host.m_aRequests.clear();
        m_Doc.m_strPathName = row.path;
        m_Doc.m_strProposedName = row.source;
        std::strncpy(m_Doc.GetScore()->GetContext()->m_szTitle, row.title,
                     sizeof m_Doc.GetScore()->GetContext()->m_szTitle);
        EXPECT_FALSE(m_Doc.DoSave("", row.replace)) << "cancelled";
        ASSERT_EQ(m_Host.m_aRequests.size(), 1u);
        EXPECT_EQ(m_Host.m_aRequests[0].m_strFileName, row.proposed);
        EXPECT_EQ(m_Host.m_aRequests[0].m_strFolder, "/scores");
    }
    m_Host.m_Choice = SaveAsChoice{m_Folder.path + "/new/c.vov", kDocKindVov};
    std::filesystem::create_directories(m_Folder.path + "/new");
    m_Doc.SetModifiedFlag(true);
    ASSERT_TRUE(m_Doc.DoSave("", true));
    EXPECT_EQ(m_Host.m_strFolder, m_Folder.path + "/new");
    EXPECT_EQ(m_Doc.m_strPathName, m_Folder.path + "/new/c.vov");
    EXPECT_EQ(m_Host.m_aPathNames, std::vector<std::string>{m_Folder.path + "/new/c.vov"});
    EXPECT_FALSE(m_Doc.IsModified());
    CEMFDoc reader;
    EXPECT_TRUE(reader.OnOpenDocument(m_Folder.path + "/new/c.vov"));
}

// A score file that cannot be replaced stays as it was, and the document
// stays modified with its path.
TEST_F(DocOpenSave, AFailedSaveKeepsTheOldFileAndTheChanges)
{
    const std::string path = WriteScore("kept.vov");
    const std::vector<std::uint8_t> before = ReadFileBytes(path);
    ASSERT_TRUE(m_Doc.OnOpenDocument(path));
    std::strcpy(m_Doc.GetScore()->GetContext()->m_szTitle, "Changed");
    m_Doc.SetModifiedFlag(true);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(m_Doc.DoSave(path, true));
    EXPECT_TRUE(m_Doc.IsModified());
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_FALSE(m_Box.Calls().empty()) << "the writer says why";
    ::chmod(path.c_str(), 0644);
}

// A MIDI save writes the bound MIDI document with the format selector (kind
// - 1) and leaves the score's path, title and modified flag alone; the
// articulation question's answer decides whether the converter leaves
// articulations out for the save.
TEST_F(DocOpenSave, SaveAsMidiKeepsTheScoresFileAndState)
{
    struct Row {
        const char* name;
        int kind;
        std::uint32_t flags;
        ArticulationAnswer answer;
        bool tick;
        int questions;
        std::vector<bool> withoutArticulations;
        std::uint32_t flagsAfter;
        // Whether the score holds marks the plain MIDI leaves out.
        bool articulations = true;
    };
    const Row rows[] = {
        {"format 1, articulations kept, not asked", kDocKindMidiFormat1, kFlagArticulationsKept,
         ArticulationAnswer::Leave, false, 0, {}, kFlagArticulationsKept},
        {"format 0, removed as remembered", kDocKindMidiFormat0, 0, ArticulationAnswer::Leave, false, 0,
         {true, false}, 0},
        {"asked: remove, and do not ask again", kDocKindMidiFormat1, kFlagAskArticulations | kFlagArticulationsKept,
         ArticulationAnswer::Remove, true, 1, {true, false}, 0},
        {"asked: leave", kDocKindMidiFormat1, kFlagAskArticulations, ArticulationAnswer::Leave, false, 1, {},
         kFlagAskArticulations | kFlagArticulationsKept},
        // Nothing to leave out: no question, and the MIDI is made once.
        {"no articulations: not asked", kDocKindMidiFormat1, kFlagAskArticulations,
         ArticulationAnswer::Remove, false, 0, {}, kFlagAskArticulations, false},
        {"no articulations: nothing left out", kDocKindMidiFormat0, 0, ArticulationAnswer::Leave, false,
         0, {}, 0, false},
    };
    RecordingMidiLink link;
    link.m_bBind = true;
    const std::string path = WriteScore("song.vov");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(m_Doc.OnOpenDocument(path));
        m_Doc.SetModifiedFlag(true);
        link.m_aMidiSaves.clear();
        link.m_aWithoutArticulations.clear();
        link.m_aRenamed.clear();
        link.m_nRebuilds = 0;
        m_Host = ScriptedFileHost{};
        m_Host.m_dwFlags = row.flags;
        m_Host.m_eArticulations = row.answer;
        m_Host.m_bTick = row.tick;
        m_Host.m_Choice = SaveAsChoice{m_Folder.path + "/song.mid", row.kind};
        link.m_bArticulations = row.articulations;

        EXPECT_FALSE(m_Doc.DoSave("", true)) << "a MIDI save keeps the document as it was";
        EXPECT_EQ(link.m_aMidiSaves,
                  (std::vector<std::pair<std::string, int>>{{m_Folder.path + "/song.mid", row.kind - 1}}));
        EXPECT_EQ(m_Host.m_nArticulationQuestions, row.questions);
        EXPECT_EQ(link.m_aWithoutArticulations, row.withoutArticulations);
        EXPECT_EQ(link.m_nRebuilds, row.withoutArticulations.empty() ? 1 : 2);
        EXPECT_EQ(m_Host.m_dwFlags, row.flagsAfter);
        EXPECT_EQ(m_Doc.m_strPathName, path);
        EXPECT_TRUE(m_Host.m_aPathNames.empty());
        EXPECT_TRUE(link.m_aRenamed.empty());
        EXPECT_TRUE(m_Doc.IsModified());
        EXPECT_EQ(m_Doc.m_nDocKind, row.kind);
    }
}

// Save As writes a file of the type chosen under a name of that type: a
// name without an extension gets the type's, a score's ".vov" is never the
// name of another type's file, a file of the final name that the chooser did
// not confirm is replaced only when the user says so, and a copy in another
// format never goes over the score's own file. What the score holds stays
// unsaved after such a copy: it is still modified and has no file of its
// own.
TEST_F(DocOpenSave, SaveAsWritesEachTypeUnderANameOfItsType)
{
    struct Row {
        const char* name;
        const char* chosen;
        int kind;
        const char* written;            // null: nothing is written
        const char* existing = nullptr; // a file there before the save
        platform::MsgAnswer replace = platform::MsgAnswer::Yes;
        int told = 0; // the message shown, 0 for none
    };
    const Row rows[] = {
        {"MIDI, no extension", "little", kDocKindMidiFormat1, "little.mid"},
        {"MIDI over a score's name", "little.vov", kDocKindMidiFormat0, "little.mid", "little.vov"},
        {"MIDI under its own name", "little.midi", kDocKindMidiFormat1, "little.midi"},
        {"NIFF over a score's name", "tune.VOV", kDocKindNiff, "tune.nif", "tune.VOV"},
        {"the family's single file", "tune", kDocKindNiffFamily, "tune.fin"},
        {"a score with dots in its name", "Op. 27", kDocKindVov, "Op. 27.vov"},
        {"an unconfirmed file replaced", "old", kDocKindMidiFormat1, "old.mid", "old.mid",
         platform::MsgAnswer::Yes, IDS_ASK_REPLACE},
        {"an unconfirmed file kept", "old", kDocKindMidiFormat1, nullptr, "old.mid",
         platform::MsgAnswer::No, IDS_ASK_REPLACE},
    };
    RecordingMidiLink link;
    link.m_bBind = true;
    link.m_nSaveResult = 1;
    RecordingNiffExporter exporter;
    const std::string source = WriteScore("source.vov");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string untouched = "kept as it was";
        if (row.existing != nullptr)
            WriteFileBytes(folder.path + "/" + row.existing,
                           std::vector<std::uint8_t>(untouched.begin(), untouched.end()));
        CEMFDoc doc;
        m_Host = ScriptedFileHost{};
        m_Host.m_pExporter = &exporter;
        doc.m_pFileHost = &m_Host;
        // An untitled score with changes.
        ASSERT_TRUE(doc.OnOpenDocument(source));
        doc.m_strPathName.clear();
        doc.SetModifiedFlag(true);
        if (row.told != 0)
            m_Box.Script(row.replace);
        const std::size_t messages = m_Box.Calls().size();
        link.m_aMidiSaves.clear();
        exporter = RecordingNiffExporter{};
        m_Host.m_Choice = SaveAsChoice{folder.path + "/" + row.chosen, row.kind};

        doc.DoSave("", true);
        std::vector<std::string> written;
        for (const auto& [path, selector] : link.m_aMidiSaves)
            written.push_back(path);
        written.insert(written.end(), exporter.m_aParts.begin(), exporter.m_aParts.end());
        written.insert(written.end(), exporter.m_aFiles.begin(), exporter.m_aFiles.end());
        if (row.kind == kDocKindVov && std::filesystem::exists(folder.path + "/" + row.written))
            written.push_back(folder.path + "/" + row.written);
        EXPECT_EQ(written, row.written != nullptr
                               ? std::vector<std::string>{folder.path + "/" + row.written}
                               : std::vector<std::string>{});
        if (row.existing != nullptr &&
            (row.written == nullptr || std::string(row.written) != row.existing)) {
            EXPECT_EQ(ReadFileBytes(folder.path + "/" + row.existing),
                      std::vector<std::uint8_t>(untouched.begin(), untouched.end()));
        }
        ASSERT_EQ(m_Box.Calls().size() - messages, row.told != 0 ? 1u : 0u);
        if (row.told != 0) {
            EXPECT_EQ(m_Box.Calls().back().textId, row.told);
        }
        if (row.kind != kDocKindVov) {
            EXPECT_TRUE(doc.IsModified()) << "the score is not saved by a copy in another format";
            EXPECT_EQ(doc.m_strPathName, "");
        }
    }
}

// A score whose own file bears another type's name (it was opened by what
// it holds) is not written over by a copy in that type.
TEST_F(DocOpenSave, ACopyInAnotherFormatNeverGoesOverTheScoresOwnFile)
{
    RecordingMidiLink link;
    link.m_bBind = true;
    const std::string path = WriteScore("song.mid");
    const std::vector<std::uint8_t> before = ReadFileBytes(path);
    ASSERT_TRUE(m_Doc.OnOpenDocument(path));
    m_Host.m_Choice = SaveAsChoice{m_Folder.path + "/song", kDocKindMidiFormat1};
    EXPECT_FALSE(m_Doc.DoSave("", true));
    EXPECT_TRUE(link.m_aMidiSaves.empty());
    ASSERT_FALSE(m_Box.Calls().empty());
    EXPECT_EQ(m_Box.Calls().back().textId, IDS_SAVE_OVER_OWN_FILE);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(m_Doc.m_strPathName, path);
}

// NIFF kinds go to the exporter with their variant flags; the second
// program's warning can stop the export or open the Error Check.
TEST_F(DocOpenSave, SaveAsNiffGoesThroughTheExporter)
{
    struct Row {
        const char* name;
        int kind;
        NiffWarningAnswer answer;
        bool tick;
        bool saved;
        int warnings;
        int errorChecks;
        std::vector<std::string> files;
        std::vector<std::string> parts;
        NiffVariantFlags flags;
        bool warningBitAfter;
    };
    RecordingNiffExporter exporter;
    // The name chosen takes the extension of the type chosen.
    const std::string chosen = m_Folder.path + "/out";
    const std::string target = chosen + ".nif";
    const std::string family = chosen + ".fin";
    const Row rows[] = {
        {"first variant",
         kDocKindNiffFirst,
         NiffWarningAnswer::Export,
         false,
         true,
         0,
         0,
         {},
         {target},
         {},
         true},
        {"second variant, exported",
         kDocKindNiffSecond,
         NiffWarningAnswer::Export,
         true,
         true,
         1,
         0,
         {},
         {target},
         {true, true, true, true},
         false},
        {"second variant, cancelled",
         kDocKindNiffSecond,
         NiffWarningAnswer::Cancel,
         true,
         false,
         1,
         0,
         {},
         {},
         {},
         true},
        {"second variant, Error Check",
         kDocKindNiffSecond,
         NiffWarningAnswer::ErrorCheck,
         false,
         false,
         1,
         1,
         {},
         {},
         {},
         true},
        {"plain NIFF",
         kDocKindNiff,
         NiffWarningAnswer::Cancel,
         false,
         true,
         0,
         0,
         {},
         {target},
         {true},
         true},
        {"one file of the family",
         kDocKindNiffFamily,
         NiffWarningAnswer::Cancel,
         false,
         true,
         0,
         0,
         {family},
         {},
         {},
         true},
    };
    const std::string path = WriteScore("parts.vov", {.scoreParts = 2});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(m_Doc.OnOpenDocument(path));
        exporter = RecordingNiffExporter{};
        m_Host = ScriptedFileHost{};
        m_Host.m_pExporter = &exporter;
        m_Host.m_eNiff = row.answer;
        m_Host.m_bTick = row.tick;
        m_Host.m_Choice = SaveAsChoice{chosen, row.kind};
        const std::size_t messages = m_Box.Calls().size();

        EXPECT_EQ(m_Doc.DoSave("", true), row.saved);
        EXPECT_EQ(m_Host.m_nNiffWarnings, row.warnings);
        EXPECT_EQ(m_Host.m_nErrorChecks, row.errorChecks);
        EXPECT_EQ(exporter.m_aFiles, row.files);
        EXPECT_EQ(exporter.m_aParts, row.parts);
        if (!row.parts.empty()) {
            EXPECT_EQ(exporter.m_aFlags[0].m_bFirst, row.flags.m_bFirst);
            EXPECT_EQ(exporter.m_aFlags[0].m_bSecond, row.flags.m_bSecond);
            EXPECT_EQ(exporter.m_aFlags[0].m_bThird, row.flags.m_bThird);
            EXPECT_EQ(exporter.m_aFlags[0].m_bFourth, row.flags.m_bFourth);
        }
        EXPECT_EQ((m_Host.m_dwFlags & kFlagNiffExportWarning) != 0, row.warningBitAfter);
        const bool separate = row.kind != kDocKindNiffFamily;
        ASSERT_EQ(m_Box.Calls().size() - messages, separate ? 1u : 0u);
        if (separate) {
            EXPECT_EQ(m_Box.Calls().back().textId, IDS_NIFF_SEPARATE_FILES);
            EXPECT_EQ(m_Box.Calls().back().args, std::vector<std::string>{"2"});
        }
        EXPECT_EQ(m_Doc.m_strPathName, path) << "an export keeps the score's file";
    }
    m_Host.m_pExporter = nullptr;
    m_Host.m_Choice = SaveAsChoice{target, kDocKindNiff};
    EXPECT_FALSE(m_Doc.DoSave("", true));
    EXPECT_EQ(m_Box.Calls().back().textId, IDS_NIFF_UNAVAILABLE);
}

TEST(DocBracketing, TheFirstMasterEntrysGroupsNameTheCommand)
{
    EXPECT_EQ(BracketingOfGroupBits(0), kBracketingNone);
    EXPECT_EQ(BracketingOfGroupBits(0x010), kBracketingBrace);
    EXPECT_EQ(BracketingOfGroupBits(0x040), kBracketingBrace);
    EXPECT_EQ(BracketingOfGroupBits(0x200), kBracketingGrandStaff);
    EXPECT_EQ(BracketingOfGroupBits(0x711), kBracketingGrandStaff);
    EXPECT_EQ(BracketingOfGroupBits(0x00F), kBracketingNone);
}
