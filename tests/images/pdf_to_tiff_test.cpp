// PDF pages to TIFF: through the system's Ghostscript on LilyPond's PDF and
// the real PDF files of the test data, checked with pdfinfo, tiffinfo and
// tiffcmp; and through a recording stand-in for the calls and results that
// the library itself would not give on demand.

#include "image_test_support.h"
#include "images/image_handle.h"
#include "images/pdf_to_tiff.h"
#include "platform/ghostscript_library.h"
#include "support/scripted_message_box.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// What happened, in order: the dialogs' and the library's calls.
using EventLog = std::vector<std::string>;

class ScriptedDialogs : public IPdfConversionDialogs
{
public:
    ScriptedDialogs(EventLog& log, ExistingTiffChoice answer) : m_log(log), m_answer(answer) {}

    ExistingTiffChoice AskExistingTiff(const std::string& tiffPath) override
    {
        m_log.push_back("ask " + tiffPath);
        return m_answer;
    }

    std::unique_ptr<CConversionNotice> ShowNotice(const std::string& pdfPath,
                                                  const std::string& tiffPath) override
    {
        m_log.push_back("notice " + pdfPath + " -> " + tiffPath);
        return std::make_unique<Notice>(m_log);
    }

private:
    struct Notice : CConversionNotice {
        explicit Notice(EventLog& log) : m_log(log) {}
        ~Notice() override { m_log.push_back("notice closed"); }
        EventLog& m_log;
    };

    EventLog& m_log;
    ExistingTiffChoice m_answer;
};

// Records the calls; writes a few bytes to the output file when the run is
// to succeed, as the library would.
class RecordingGhostscript : public platform::IGhostscript
{
public:
    explicit RecordingGhostscript(EventLog& log) : m_log(log) {}

    int m_nNewResult = 0;
    int m_nInitResult = platform::kGsQuit;
    int m_nExitResult = 0;
    std::vector<std::string> m_arguments;

    int NewInstance(platform::GsInstance* instance) override
    {
        m_log.push_back("new");
        *instance = m_nNewResult < 0 ? nullptr : this;
        return m_nNewResult;
    }
    int InitWithArgs(platform::GsInstance, const std::vector<std::string>& arguments) override
    {
        m_log.push_back("init");
        m_arguments = arguments;
        const std::string prefix = "-sOutputFile=";
        for (const std::string& argument : arguments)
            if (argument.rfind(prefix, 0) == 0 && m_nInitResult == platform::kGsQuit)
                WriteBytes(argument.substr(prefix.size()), {'I', 'I', '*', 0});
        return m_nInitResult;
    }
    int Exit(platform::GsInstance) override
    {
        m_log.push_back("exit");
        return m_nExitResult;
    }
    void DeleteInstance(platform::GsInstance) override { m_log.push_back("delete"); }
    std::string Output() const override { return "what the library said"; }

private:
    EventLog& m_log;
};

int pdfPages(const std::string& path)
{
    const ToolResult info = RunTool("pdfinfo " + Quoted(path));
    const std::size_t at = info.output.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.output.substr(at + 6));
}

// Directories of the TIFF file as tiffinfo lists them.
int tiffDirectories(const std::string& path, const std::string& needle)
{
    const ToolResult info = RunTool("tiffinfo " + Quoted(path));
    int count = 0;
    for (std::size_t at = info.output.find(needle); at != std::string::npos;
         at = info.output.find(needle, at + 1))
        ++count;
    return count;
}

std::string copyInto(const TempFolder& folder, const std::string& source, const std::string& name)
{
    const std::string path = folder.File(name);
    std::filesystem::copy_file(source, path);
    return path;
}

} // namespace

TEST(PdfToTiff, TwoLilyPondPagesBecomeTwoFaxPagesAsGhostscriptMakesThem)
{
    TempFolder folder;
    const std::string pdf = copyInto(folder, PagePath("two_pages.pdf"), "two pages.pdf");
    const std::string tiff = TiffPathForPdf(pdf);
    EventLog log;
    ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
    platform::CGhostscriptLibrary ghostscript;
    ScriptedMessageBox box;
    ASSERT_TRUE(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript)) << ghostscript.Output();
    EXPECT_TRUE(box.Calls().empty());
    EXPECT_EQ(log, (EventLog{"notice " + pdf + " -> " + tiff, "notice closed"}));

    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_EQ(tiffDirectories(tiff, "TIFF Directory"), 2);
    EXPECT_EQ(tiffDirectories(tiff, "Compression Scheme: CCITT Group 4"), 2);
    EXPECT_EQ(tiffDirectories(tiff, "Resolution: 350, 350 pixels/inch"), 2);
    int count = 0;
    ASSERT_EQ(ImgGetPageCount(tiff.c_str(), &count), kImgOk);
    EXPECT_EQ(count, 2);

    // The same arguments on the command line give the same file, but for
    // the moment written into it.
    const std::string reference = folder.File("reference.tif");
    const ToolResult gs = RunTool("gs -dNOPAUSE -dBATCH -dSAFER -sDEVICE=tiffg4 -r350 -sOutputFile=" +
                                  Quoted(reference) + " " + Quoted(pdf));
    ASSERT_EQ(gs.status, 0) << gs.output;
    const ToolResult compared = RunTool("tiffcmp " + Quoted(reference) + " " + Quoted(tiff));
    std::size_t start = 0;
    while (start < compared.output.size()) {
        const std::size_t end = compared.output.find('\n', start);
        const std::string line = compared.output.substr(start, end - start);
        EXPECT_TRUE(line.rfind("DateTime:", 0) == 0 || line.rfind("Directory ", 0) == 0) << line;
        start = end == std::string::npos ? compared.output.size() : end + 1;
    }
    EXPECT_EQ(folder.Names().size(), 3u);
}

TEST(PdfToTiff, TheArgumentsInTheirOrder)
{
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(PdfToTiffArguments("/music/score.pdf", "/music/score.tif"),
              (std::vector<std::string>{"Orvanta", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                        "-sDEVICE=tiffg4", "-r350",
                                        "-sOutputFile=/music/score.tif", "/music/score.pdf"}));
    // A '%' would be a page template, a leading '-' a switch.
    const std::vector<std::string> awkward = PdfToTiffArguments("-r72.pdf", "100% -dx.tif", 300);
    EXPECT_EQ(awkward[5], "-r300");
    EXPECT_EQ(awkward[6], "-sOutputFile=" + cwd + "/100%% -dx.tif");
    EXPECT_EQ(awkward[7], cwd + "/-r72.pdf");
}

TEST(PdfToTiff, TheTiffFileOfAPdf)
{
    struct Row {
        const char* pdf;
        const char* tiff;
    };
    const Row rows[] = {
        {"/a/score.pdf", "/a/score.tif"},
        {"/a/score.PDF", "/a/score.tif"},
        {"/a.b/score", "/a.b/score.tif"},
        {"/a/score.v2.pdf", "/a/score.v2.tif"},
        {"score.pd", "score.tif"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TiffPathForPdf(row.pdf), row.tiff) << row.pdf;
}

TEST(PdfToTiff, AnExistingTiffFileIsAskedAbout)
{
    struct Row {
        const char* name;
        ExistingTiffChoice answer;
        bool result;
        bool converted;
    };
    const Row rows[] = {
        {"kept: no conversion", ExistingTiffChoice::UseExisting, true, false},
        {"cancelled: nothing", ExistingTiffChoice::Cancel, false, false},
        {"converted again", ExistingTiffChoice::ConvertAgain, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string pdf = copyInto(folder, PagePath("two_pages.pdf"), "score.pdf");
        const std::string tiff = folder.File("score.tif");
        const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
        WriteBytes(tiff, old);
        EventLog log;
        ScriptedDialogs dialogs(log, row.answer);
        RecordingGhostscript ghostscript(log);
        EXPECT_EQ(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript), row.result);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "ask " + tiff);
        EXPECT_EQ(log.size() > 1, row.converted);
        EXPECT_EQ(ReadBytes(tiff) == old, !row.converted);
        EXPECT_EQ(folder.Names().size(), 2u);
    }
}

TEST(PdfToTiff, TheLibrarysResults)
{
    struct Row {
        const char* name;
        int newResult, initResult, exitResult;
        bool result;
        EventLog calls;
    };
    const EventLog all = {"new", "init", "exit", "delete"};
    const Row rows[] = {
        {"quit, then exit 0", 0, platform::kGsQuit, 0, true, all},
        {"quit, then a failing exit", 0, platform::kGsQuit, -1, false, all},
        {"a failing run is exited too", 0, -100, 0, false, all},
        {"no instance", -100, 0, 0, false, {"new"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string pdf = copyInto(folder, PagePath("two_pages.pdf"), "score.pdf");
        const std::string tiff = folder.File("score.tif");
        EventLog log;
        ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
        RecordingGhostscript ghostscript(log);
        ghostscript.m_nNewResult = row.newResult;
        ghostscript.m_nInitResult = row.initResult;
        ghostscript.m_nExitResult = row.exitResult;
        ScriptedMessageBox box;
        EXPECT_EQ(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript), row.result);
        // The notice is up for the library's calls and gone before a failure
        // is told.
        EventLog expected = {"notice " + pdf + " -> " + tiff};
        expected.insert(expected.end(), row.calls.begin(), row.calls.end());
        expected.push_back("notice closed");
        EXPECT_EQ(log, expected);
        EXPECT_EQ(std::filesystem::exists(tiff), row.result);
        EXPECT_EQ(folder.Names().size(), row.result ? 2u : 1u);
        if (row.result) {
            EXPECT_TRUE(box.Calls().empty());
            continue;
        }
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].Text(), "PDF to Tiff conversion failed.");
        EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Error);
        EXPECT_EQ(box.Calls()[0].detail, "what the library said");
    }
}

TEST(PdfToTiff, ADamagedPdfLeavesNoFileBehind)
{
    // Ghostscript renders what it can of a truncated PDF and says it did.
    TempFolder folder;
    const std::vector<std::uint8_t> whole = ReadBytes(PagePath("two_pages.pdf"));
    std::vector<std::string> inputs;
    for (const std::size_t kept : {std::size_t{100}, whole.size() / 3, whole.size() - 100}) {
        inputs.push_back(folder.File("cut" + std::to_string(kept) + ".pdf"));
        WriteBytes(inputs.back(), std::vector<std::uint8_t>(whole.begin(), whole.begin() + kept));
    }
    inputs.push_back(folder.File("pipe.pdf"));
    ASSERT_EQ(::mkfifo(inputs.back().c_str(), 0600), 0);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        EventLog log;
        ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
        platform::CGhostscriptLibrary ghostscript;
        ScriptedMessageBox box;
        EXPECT_FALSE(ConvertPdfToTiff(input, TiffPathForPdf(input), dialogs, ghostscript));
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].Text(), "PDF to Tiff conversion failed.");
        EXPECT_FALSE(box.Calls()[0].detail.empty());
        EXPECT_EQ(folder.Names().size(), inputs.size());
    }
}

TEST(PdfToTiff, PathsWithPercentSignsAndSpaces)
{
    TempFolder folder;
    const std::string inner = folder.File("100% sure %d");
    std::filesystem::create_directory(inner);
    const std::string pdf = inner + "/page %d of 50%.pdf";
    std::filesystem::copy_file(PagePath("two_pages.pdf"), pdf);
    const std::string tiff = TiffPathForPdf(pdf);
    EventLog log;
    ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
    platform::CGhostscriptLibrary ghostscript;
    ASSERT_TRUE(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript)) << ghostscript.Output();
    int count = 0;
    ASSERT_EQ(ImgGetPageCount(tiff.c_str(), &count), kImgOk);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inner),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(PdfToTiff, TheRealPdfFilesOfTheTestData)
{
    const std::filesystem::path scans = SharedFixtures() / "scans";
    int files = 0;
    for (const char* name : {"Dichterliebe01.pdf", "SchbAvMaSample.pdf"}) {
        SCOPED_TRACE(name);
        const std::string pdf = (scans / name).string();
        ASSERT_TRUE(std::filesystem::is_regular_file(pdf));
        TempFolder folder;
        const std::string tiff = folder.File("pages.tif");
        EventLog log;
        ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
        platform::CGhostscriptLibrary ghostscript;
        ASSERT_TRUE(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript)) << ghostscript.Output();
        int count = 0;
        ASSERT_EQ(ImgGetPageCount(tiff.c_str(), &count), kImgOk);
        EXPECT_EQ(count, pdfPages(pdf));
        ++files;
    }
    EXPECT_EQ(files, 2);
}
