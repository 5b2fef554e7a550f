// File > Save As in the NIFF file types through the score document: the
// exporter installed at start-up writes the chosen file (or one per score
// part), each file keeps every rule of the format as the NIFF tool reads
// it, and the document keeps its own file, title and modified state. A
// target that cannot be written is said once and left as it was.

#include "app/app_flags.h"
#include "app/cmd_target.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/score_document.h"
#include "niff/export/niff_export.h"
#include "niff/niff_export_files.h"
#include "niff_test_support.h"
#include "page_drawing_fixture.h"
#include "platform/vov_document_block.h"
#include "scripted_dialogs.h"
#include "editops/system_barlines.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "support/scripted_message_box.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/doc_open_save.h"
#include "vovdoc/score_object.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A titled score document of one page whose Save As the script answers.
struct NiffSaveDocument {
    explicit NiffSaveDocument(int systems = 2, int staves = 2)
    {
        g_VovDocBlock = VovDocumentBlock{{kBuiltInVovDocument}};
        EXPECT_TRUE(doc.GetModel().CreateScore());
        NewScoreSettings settings = PageSettings(kSystemTypeSolo, staves, systems);
        EXPECT_EQ(doc.GetModel().GetScore()->CreateNewScore(settings), 1);
        doc.SetTitle("Song");
        doc.SetModifiedFlag(true);
    }
    ~NiffSaveDocument() { g_VovDocBlock = VovDocumentBlock{{kBuiltInVovDocument}}; }
    NiffSaveDocument(const NiffSaveDocument&) = delete;
    NiffSaveDocument& operator=(const NiffSaveDocument&) = delete;

    bool SaveAs(const std::string& path, int kind)
    {
        dialogs.ChooseNext({path}, kind);
        return doc.GetModel().DoSave("", true);
    }

    ScriptedDialogs dialogs;
    CDocTemplate docTemplate{kDocKindScore, 0, {}, {}, 0};
    std::uint32_t modes = 0;
    CScoreDocument doc{docTemplate, ScoreDocumentContext{&modes, nullptr, nullptr, &dialogs}};
};

struct KindCase {
    const char* name;
    int kind;
    const char* file;
    const char* form;    // the form type the file declares
    const char* version; // the "nnfo" version text
    bool splitNotice;    // the piano's two staves become two parts
};

const KindCase kKinds[] = {
    {"first program's NIFF", kDocKindNiffFirst, "song.nif", "NIFF", "6a", false},
    {"second program's NIFF", kDocKindNiffSecond, "song.nif", "NIFF", "6b", true},
    {"plain NIFF", kDocKindNiff, "song.nif", "NIFF", "6b", false},
    {"one-file family format", kDocKindNiffFamily, "song.fin", "FFIN", "1.0", false},
};

} // namespace

TEST(ScoreDocumentNiff, SaveAsWritesEachVariantAndKeepsTheDocument)
{
    ASSERT_NE(GetNiffExporter(), nullptr) << "start-up installs the NIFF exporter";
    const std::uint32_t flags = GetAppFlags();
    for (const KindCase& row : kKinds) {
        SCOPED_TRACE(row.name);
        ScriptedMessageBox box;
        CTempFolder folder;
        NiffSaveDocument score;
        // The second program's warning stays away once the user turned it off.
        SetAppFlag(kFlagNiffExportWarning, false);
        const std::string path = folder.Path(row.file);
        EXPECT_TRUE(score.SaveAs(path, row.kind));
        const ToolRun check = RunNiffTool({"check", path});
        EXPECT_EQ(check.nExit, 0) << check.strOutput;
        const ToolRun parse = RunNiffTool({"parse", path});
        ASSERT_EQ(parse.nExit, 0);
        EXPECT_NE(parse.strOutput.find('"' + std::string(row.form) + '"'), std::string::npos);
        EXPECT_NE(parse.strOutput.find('"' + std::string(row.version) + '"'), std::string::npos)
            << parse.strOutput.substr(0, 2000);
        EXPECT_TRUE(score.doc.GetPathName().empty());
        EXPECT_EQ(score.doc.GetTitle(), "Song");
        EXPECT_TRUE(score.doc.IsModified());
        std::vector<int> said;
        for (const platform::Message& message : box.Calls())
            said.push_back(message.textId);
        EXPECT_EQ(said, row.splitNotice ? std::vector<int>{IDS_NIFF_SPLIT_PARTS} : std::vector<int>{});
    }
    SetAppFlags(flags);
}

TEST(ScoreDocumentNiff, AnUnwritableTargetIsSaidOnceAndTheDocumentStays)
{
    ScriptedMessageBox box;
    CTempFolder folder;
    NiffSaveDocument score;
    // A folder that is a file: no user, not even the superuser, can write there.
    {
        std::ofstream file(folder.Path("song"), std::ios::binary);
        file << "older file";
    }
    const std::string path = folder.Path("song") + "/song.nif";
    EXPECT_FALSE(score.SaveAs(path, kDocKindNiff));
    EXPECT_EQ(contentOf(folder.Path("song")), "older file");
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_NIFF_NOT_WRITTEN);
    EXPECT_EQ(box.Calls()[0].args, std::vector<std::string>{path});
    EXPECT_TRUE(score.doc.GetPathName().empty());
    EXPECT_TRUE(score.doc.IsModified());
}

TEST(ScoreDocumentNiff, SeveralScorePartsGoToNumberedFilesOrIntoOne)
{
    struct Case {
        const char* name;
        int kind;
        std::vector<const char*> files;
        std::vector<int> said; // the notices, in order
    };
    const Case cases[] = {
        {"first program's NIFF", kDocKindNiffFirst,
         {"song_part1.nif", "song_part2.nif", "song_part3.nif"}, {IDS_NIFF_SEPARATE_FILES}},
        // The first score part's piano is split; the new ones have no staves.
        {"second program's NIFF", kDocKindNiffSecond,
         {"song_part1.nif", "song_part2.nif", "song_part3.nif"},
         {IDS_NIFF_SEPARATE_FILES, IDS_NIFF_SPLIT_PARTS}},
        {"plain NIFF", kDocKindNiff, {"song_part1.nif", "song_part2.nif", "song_part3.nif"},
         {IDS_NIFF_SEPARATE_FILES}},
        {"one-file family format", kDocKindNiffFamily, {"song.nif"}, {}},
    };
    const std::uint32_t flags = GetAppFlags();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ScriptedMessageBox box;
        CTempFolder folder;
        NiffSaveDocument score;
        SetAppFlag(kFlagNiffExportWarning, false);
        CScore* model = score.doc.GetModel().GetScore();
        // Each inserted after the one cursor 0 stands on.
        ResetCursor(model->GetContext(), 0);
        ASSERT_NE(model->SelectScorePart(0, 0), 0);
        ASSERT_EQ(model->InsertScorePart(1, "Two", "2"), 1);
        ASSERT_EQ(model->InsertScorePart(1, "Three", "3"), 1);
        ResetCursor(model->GetContext(), 0);
        ASSERT_EQ(model->GetScorePartCount(), 3);
        EXPECT_TRUE(score.SaveAs(folder.Path("song.nif"), row.kind));
        for (const char* file : row.files) {
            const ToolRun check = RunNiffTool({"check", folder.Path(file)});
            EXPECT_EQ(check.nExit, 0) << file << check.strOutput;
        }
        std::vector<int> said;
        for (const platform::Message& message : box.Calls())
            said.push_back(message.textId);
        EXPECT_EQ(said, row.said);
        if (row.kind != kDocKindNiffFamily) {
            EXPECT_FALSE(std::filesystem::exists(folder.Path("song.nif")));
            EXPECT_FALSE(std::filesystem::exists(folder.Path("song_part4.nif")));
            EXPECT_EQ(box.Calls()[0].args, std::vector<std::string>{"3"});
        } else {
            const ToolRun parse = RunNiffTool({"parse", folder.Path("song.nif")});
            EXPECT_NE(parse.strOutput.find("\"FFIN\""), std::string::npos);
            // The one file counts its score parts in the file description.
            EXPECT_NE(parse.strOutput.find("\"score part count\""), std::string::npos)
                << parse.strOutput.substr(0, 1500);
        }
    }
    SetAppFlags(flags);
}

TEST(ScoreDocumentNiff, ABarlineBecomesItsSlicesSignsLinesAndEnding)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        std::uint8_t ending; // its number in the low nibble
        std::uint8_t passes;
        std::vector<std::string> chunks; // after the staff's name, by id
        const char* text;                // the ending's text, or null
    };
    // The barline is the stave's first object: it opens the first measure
    // with its measure-start slice and no event slice before it.
    const Case cases[] = {
        {"repeats on both sides", 0x8b, 0, 0,
         {"tmpo", "rept", "barl", "barl", "rept", "tmsl"}, nullptr},
        {"no lines", 0x8d, 0, 0, {"tmpo", "tmsl"}, nullptr},
        {"a first ending over two passes", 0x81, 0x01, 2,
         {"tmpo", "barl", "altg", "tmsl"}, "1. 2."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ScriptedMessageBox box;
        CTempFolder folder;
        NiffSaveDocument score(1, 1);
        ScoreContext* context = score.doc.GetModel().GetScore()->GetContext();
        ResetCursor(context, 0);
        ASSERT_NE(SelectScorePart(context, 0, 0), 0);
        ASSERT_NE(SelectPage(context, 0, 0), 0);
        ASSERT_NE(SelectSystem(context, 0, 0), 0);
        ASSERT_NE(SelectStave(context, 0, 0), 0);
        const int offset = InsertBarlineAt(context, SPoint{1200, 150}, kBarlineSingle);
        ASSERT_GE(offset, 0);
        BarlineRecord& barline =
            RecordView<BarlineRecord>(StaveStreamOf(GetScoreCursor(context, 0)->m_pStave) + offset);
        barline.m_bKind = row.type;
        barline.m_bRepeats = row.ending;
        barline.m_bRepeatValue = row.passes;
        ResetCursor(context, 0);
        const std::string path = folder.Path("song.nif");
        ASSERT_TRUE(score.SaveAs(path, kDocKindNiff));
        const ToolRun check = RunNiffTool({"check", path});
        EXPECT_EQ(check.nExit, 0) << check.strOutput;
        const ToolRun parse = RunNiffTool({"parse", path});
        std::vector<std::string> ids;
        const std::string key = "\"id\": \"";
        for (std::size_t at = parse.strOutput.find(key, parse.strOutput.find("\"staff name\""));
             at != std::string::npos; at = parse.strOutput.find(key, at + 1))
            ids.push_back(parse.strOutput.substr(at + key.size(), 4));
        EXPECT_EQ(ids, row.chunks);
        if (row.text != nullptr) {
            EXPECT_NE(parse.strOutput.find('"' + std::string(row.text) + '"'), std::string::npos)
                << parse.strOutput;
        }
    }
}
