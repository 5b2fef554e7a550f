// PDF pages to TIFF: through the system's Ghostscript, run in a process of
// its own as the program runs it, on LilyPond's PDF and the real PDF files
// of the test data, checked with pdfinfo, tiffinfo and tiffcmp; on hostile
// files the tests make (PostScript named ".pdf", pages too large or too
// many, a page that never finishes drawing); and through a recording
// stand-in for the calls and results that the library itself would not give
// on demand.

#include "image_test_support.h"
#include "images/image_handle.h"
#include "images/pdf_pages.h"
#include "images/pdf_to_tiff.h"
#include "platform/ghostscript_process.h"
#include "platform/progress.h"
#include "support/scripted_message_box.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// What happened, in order: the dialogs' and the library's calls.
using EventLog = std::vector<std::string>;

// Gives one fixed answer to the question about an existing file. It writes to the same log as the
// recording library, so a test can compare the order of dialog and library calls in a single list.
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
    // The closing is logged from the destructor, so its place in the log is the moment the
    // conversion lets go of the notice. The log is held by reference and must outlive the notice.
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

    // A negative value also makes NewInstance hand out a null instance. The three results are set
    // by a test before it converts; left alone they describe a run that succeeds.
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
        // A conversion makes two runs, one listing the pages and one drawing them, and this switch
        // tells them apart. The listing succeeds whatever m_nInitResult says, so a configured
        // failure hits the drawing run.
        if (std::find(arguments.begin(), arguments.end(), "-dPDFINFO") != arguments.end()) {
            // The list of the pages, as the library gives it.
            m_log.push_back("list");
            m_bListing = true;
            // Two A4 pages are reported whatever the PDF holds. At 350 dpi 595 x 842 points are
            // about 2892 x 4093 pixels, far below the 32767 a side that the conversion accepts, so
            // the drawing run follows.
            m_strOutput = "        File has 2 pages.\n\nPage 1 MediaBox: [0 0 595 842]\n"
                          "Page 2 MediaBox: [0 0 595 842]\n";
            return platform::kGsQuit;
        }
        m_log.push_back("init");
        m_bListing = false;
        // Replaces the page listing, so that a failed drawing run is reported with this text as
        // the message's detail.
        m_strOutput = "what the library said";
        m_arguments = arguments;
        const std::string prefix = "-sOutputFile=";
        // The file is written only when the run is to end with kGsQuit. A run that quits and then
        // fails at Exit therefore leaves a file behind, which the conversion has to remove.
        for (const std::string& argument : arguments)
            if (argument.rfind(prefix, 0) == 0 && m_nInitResult == platform::kGsQuit)
                WriteBytes(argument.substr(prefix.size()), {'I', 'I', '*', 0});
        return m_nInitResult;
    }
    int Exit(platform::GsInstance) override
    {
        m_log.push_back("exit");
        // The results asked for are the drawing run's.
        return m_bListing ? 0 : m_nExitResult;
    }
    void DeleteInstance(platform::GsInstance) override { m_log.push_back("delete"); }
    std::string Output() const override { return m_strOutput; }

private:
    EventLog& m_log;
    // Set from the start because a failing NewInstance ends the conversion before any run could
    // fill it, and the message must still carry a detail.
    std::string m_strOutput = "what the library said";
    // Remembers which of the two runs was started last, so that Exit can give the listing a plain
    // 0 and the drawing run the configured result.
    bool m_bListing = false;
};

// The recording stand-in run in the test's own process.
class RecordingRun
{
public:
    explicit RecordingRun(EventLog& log) : library(log) {}
    // Declared before the runner, since members are built in this order and the runner is
    // initialised from the library.
    RecordingGhostscript library;
    platform::CGhostscriptInProcess runner{library};
};

// A PDF file of `objects`, numbered from 1 (the first the catalog), with its
// cross-reference table.
std::string pdfOf(const std::vector<std::string>& objects)
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the first digit of
        // its number, which is where the cross-reference entry has to lead.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t table = pdf.size();
    // The table has one entry more than there are objects: number 0 is the head of the free list,
    // written here, and the objects follow from 1.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        // A cross-reference entry is exactly 20 bytes: ten digits, a space, five digits, a space,
        // the letter, a space and the newline. With the terminating zero that makes 21, which fits
        // in the buffer.
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
}

std::string streamOf(const std::string& dictionary, const std::string& content)
{
    // The length covers the content with its final newline. No line break is added before
    // endstream, so callers pass content that ends in one.
    return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" +
           content + "endstream";
}

// kidsEach^levels pages of `width` x `height` points in a file of a few
// hundred bytes: a tree of page nodes, each naming its one kid `kidsEach`
// times over.
std::string pdfOfPages(int levels, int kidsEach, const std::string& width,
                       const std::string& height)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    // Becomes the number of pages under the topmost node: 5 levels of 10 kids give 100000.
    long long below = 1;
    for (int level = 0; level < levels; ++level)
        below *= kidsEach;
    for (int level = 0; level < levels; ++level) {
        // The node about to be added gets the number size() + 1, so its kid, added next, is size()
        // + 2. With one level the catalog is 1, the node 2 names object 3, and that is the page.
        const std::string kid = std::to_string(objects.size() + 2) + " 0 R ";
        std::string kids;
        for (int i = 0; i < kidsEach; ++i)
            kids += kid;
        // Count is the number of pages below a node, not of its direct kids. For 5 levels of 10
        // the nodes say 100000, 10000, 1000, 100 and 10, so a reader learns the total without
        // walking the tree.
        objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(below) +
                          " >>");
        below /= kidsEach;
    }
    // The page is added last, so size() is still the number of the lowest tree node, its parent.
    // For 5 levels that is page 7 under node 6.
    objects.push_back("<< /Type /Page /Parent " + std::to_string(objects.size()) +
                      " 0 R /MediaBox [0 0 " + width + " " + height + "] >>");
    return pdfOf(objects);
}

// One page whose drawing never ends: twelve forms, each drawing the next
// eight times, 8^12 rectangles in 3 KB.
std::string pdfOfNestedForms()
{
    constexpr int kLevels = 12;
    // The first three objects are fixed, the forms take the numbers 4 to 15, and the page's
    // content stream comes after them as 4 + 12 = 16. The loop and the final push must keep this
    // order, or the references point at the wrong objects.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /X 4 0 "
        "R >> >> /Contents " +
            std::to_string(4 + kLevels) + " 0 R >>"};
    for (int level = 0; level < kLevels; ++level) {
        const int number = 4 + level;
        std::string draw = "0 0 10 10 re f\n";
        std::string resources;
        // Every form but the last swaps the rectangle for eight calls of the next form, which its
        // resources name X. The last one, number 15, keeps the rectangle and needs no resources,
        // which ends the chain.
        if (level + 1 < kLevels) {
            draw.clear();
            for (int i = 0; i < 8; ++i)
                draw += "/X Do\n";
            resources = "/Resources << /XObject << /X " + std::to_string(number + 1) + " 0 R >> >>";
        }
        objects.push_back(
            streamOf("/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + resources, draw));
    }
    // The page calls the first form once; the resources in object 3 bind X to object 4.
    objects.push_back(streamOf("", "/X Do\n"));
    return pdfOf(objects);
}

void writeText(const std::string& path, const std::string& text)
{
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A progress window whose user presses Cancel as soon as the bar counts
// `pages` pages: once the pages are being drawn.
class CancellingWindow : public platform::IProgressWindow
{
public:
    // Construction makes this the current progress window and keeps the one it replaces; the
    // destructor puts that one back. Keep such a window in the scope of the conversion it is to
    // cancel.
    explicit CancellingWindow(int pages)
        : m_nPages(pages), m_pPrevious(platform::SetProgressWindow(this))
    {
    }
    ~CancellingWindow() override { platform::SetProgressWindow(m_pPrevious); }
    void Open(bool cancel) override { opened.push_back(cancel); }
    void Close() override {}
    void ShowMessage(const std::string&) override {}
    // The drawing stage is recognised by a bar whose upper end equals the page count. A bar with
    // another upper end switches the flag off again.
    void ShowBar(int, int high, int) override { m_bDrawing = high == m_nPages; }
    void Pump() override
    {
        if (m_bDrawing && !cancelled) {
            // Set before the cancel call, so that Cancel is pressed once however often Pump is
            // called, even from within that call.
            cancelled = true;
            platform::ProgressCancel();
        }
    }

    std::vector<bool> opened;
    bool cancelled = false;

private:
    int m_nPages;
    bool m_bDrawing = false;
    platform::IProgressWindow* m_pPrevious;
};

// Reads the number after "Pages:", whose six characters are skipped; std::stoi passes over the
// padding spaces. Without that line, as when pdfinfo fails, the result is -1, which no page count
// can equal.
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
    // Counts the places where the needle occurs, not the directories as such. A needle that
    // tiffinfo prints once per directory, such as the compression line, so tells how many pages
    // have that property.
    int count = 0;
    for (std::size_t at = info.output.find(needle); at != std::string::npos;
         at = info.output.find(needle, at + 1))
        ++count;
    return count;
}

// The copy throws if the name is already taken in the folder, so each name can be used once per
// test.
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
    // No TIFF file exists yet, so nothing should be asked. Were the question put all the same, the
    // answer Cancel would make the conversion fail.
    ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
    platform::CGhostscriptProcess ghostscript;
    ScriptedMessageBox box;
    ASSERT_TRUE(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript)) << ghostscript.Output();
    EXPECT_TRUE(box.Calls().empty());
    EXPECT_EQ(log, (EventLog{"notice " + pdf + " -> " + tiff, "notice closed"}));

    EXPECT_EQ(pdfPages(pdf), 2);
    // Three searches, each expected twice: there are two pages, and both have the compression and
    // the resolution asked for.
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
    // Walks through the differences that tiffcmp reports, line by line. Only the time stamp and
    // the lines about a directory are accepted; a difference in size, compression or pixels fails
    // with its own text.
    while (start < compared.output.size()) {
        const std::size_t end = compared.output.find('\n', start);
        const std::string line = compared.output.substr(start, end - start);
        EXPECT_TRUE(line.rfind("DateTime:", 0) == 0 || line.rfind("Directory ", 0) == 0) << line;
        // A last line without a newline ends the walk; end + 1 would wrap round to 0 there and
        // start again from the top.
        start = end == std::string::npos ? compared.output.size() : end + 1;
    }
    // The PDF, its TIFF file and the reference: the conversion left no working file in the folder.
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
    // The third argument replaces the resolution, which is 350 dpi in the call above that leaves
    // it out.
    EXPECT_EQ(awkward[5], "-r300");
    // The percent sign is doubled in the output name alone, where Ghostscript would read it as a
    // page number format. The relative path is completed with the current directory.
    EXPECT_EQ(awkward[6], "-sOutputFile=" + cwd + "/100%% -dx.tif");
    // With the directory in front the name no longer begins with '-', so it cannot be taken for
    // the switch that sets the resolution to 72.
    EXPECT_EQ(awkward[7], cwd + "/-r72.pdf");
}

TEST(PdfToTiff, TheTiffFileOfAPdf)
{
    struct Row {
        const char* pdf;
        const char* tiff;
    };
    // The last extension of the file name is replaced whatever it is, and .tif is added where
    // there is none. A dot in a directory name does not count: /a.b/score becomes /a.b/score.tif
    // and not /a.tif.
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
        // These three bytes differ from the four that the recording library writes, so the
        // comparison below tells a kept file from a converted one.
        const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
        WriteBytes(tiff, old);
        EventLog log;
        ScriptedDialogs dialogs(log, row.answer);
        RecordingRun ghostscript(log);
        EXPECT_EQ(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript.runner), row.result);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "ask " + tiff);
        // The question is the first event in all three cases. Only a conversion adds more,
        // beginning with the notice, so a longer log means that the library was reached.
        EXPECT_EQ(log.size() > 1, row.converted);
        EXPECT_EQ(ReadBytes(tiff) == old, !row.converted);
        // The PDF and the TIFF file. The old file survives a Cancel too, since the user declined
        // the conversion and not the file.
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
    // Each run has an instance of its own, which is exited and deleted before the next is made:
    // first the listing, then the drawing.
    const EventLog all = {"new", "list", "exit", "delete", "new", "init", "exit", "delete"};
    // An instance that was made is exited and deleted even when its run failed, as in the third
    // row. In the last row none was made, so the log stops after "new" with nothing to exit or
    // delete.
    const Row rows[] = {
        {"quit, then exit 0", 0, platform::kGsQuit, 0, true, all},
        {"quit, then a failing exit", 0, platform::kGsQuit, -1, false, all},
        {"a failing run is exited too", 0, -100, 0, false, all},
        {"no instance for the list of pages", -100, 0, 0, false, {"new"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string pdf = copyInto(folder, PagePath("two_pages.pdf"), "score.pdf");
        const std::string tiff = folder.File("score.tif");
        EventLog log;
        ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
        RecordingRun ghostscript(log);
        ghostscript.library.m_nNewResult = row.newResult;
        ghostscript.library.m_nInitResult = row.initResult;
        ghostscript.library.m_nExitResult = row.exitResult;
        ScriptedMessageBox box;
        EXPECT_EQ(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript.runner), row.result);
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
    // Three cuts: hardly more than the header, a third of the file, and the whole but for its last
    // 100 bytes, where a PDF keeps the pointer to its cross-reference table.
    for (const std::size_t kept : {std::size_t{100}, whole.size() / 3, whole.size() - 100}) {
        inputs.push_back(folder.File("cut" + std::to_string(kept) + ".pdf"));
        WriteBytes(inputs.back(), std::vector<std::uint8_t>(whole.begin(), whole.begin() + kept));
    }
    inputs.push_back(folder.File("pipe.pdf"));
    // A pipe that nobody writes to. A plain blocking open for reading would wait for a writer
    // without end, so the conversion has to turn it away without hanging.
    ASSERT_EQ(::mkfifo(inputs.back().c_str(), 0600), 0);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        EventLog log;
        ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
        platform::CGhostscriptProcess ghostscript;
        ScriptedMessageBox box;
        EXPECT_FALSE(ConvertPdfToTiff(input, TiffPathForPdf(input), dialogs, ghostscript));
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].Text(), "PDF to Tiff conversion failed.");
        // The texts differ with the kind of damage, so the test asks only that there is one.
        EXPECT_FALSE(box.Calls()[0].detail.empty());
        // All inputs are made before the loop, so the folder holds exactly these four names as
        // long as no conversion leaves a file behind.
        EXPECT_EQ(folder.Names().size(), inputs.size());
    }
}

TEST(PdfToTiff, PathsWithPercentSignsAndSpaces)
{
    TempFolder folder;
    // Percent signs stand in the directory as well as in the file name, some of them forming %d.
    // Read as a page number format, the output would land under another name or one file per page.
    const std::string inner = folder.File("100% sure %d");
    std::filesystem::create_directory(inner);
    const std::string pdf = inner + "/page %d of 50%.pdf";
    std::filesystem::copy_file(PagePath("two_pages.pdf"), pdf);
    const std::string tiff = TiffPathForPdf(pdf);
    EventLog log;
    ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
    platform::CGhostscriptProcess ghostscript;
    ASSERT_TRUE(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript)) << ghostscript.Output();
    int count = 0;
    ASSERT_EQ(ImgGetPageCount(tiff.c_str(), &count), kImgOk);
    EXPECT_EQ(count, 2);
    // Exactly the PDF and its TIFF file, so no page was written under an expanded name. An unread
    // %d would leave the TIFF file missing, which the page count above would notice.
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
        // The output goes to the temporary folder under a name unrelated to the PDF's, which keeps
        // the shared test data unchanged.
        const std::string tiff = folder.File("pages.tif");
        EventLog log;
        ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
        platform::CGhostscriptProcess ghostscript;
        ASSERT_TRUE(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript)) << ghostscript.Output();
        int count = 0;
        ASSERT_EQ(ImgGetPageCount(tiff.c_str(), &count), kImgOk);
        // The expected count comes from pdfinfo and not from the program's own listing, so an
        // error in that listing cannot hide itself.
        EXPECT_EQ(count, pdfPages(pdf));
        ++files;
    }
    EXPECT_EQ(files, 2);
}

TEST(PdfToTiff, HostileFilesAreRefusedBeforeAnyPageIsDrawn)
{
    struct Row {
        const char* name;
        std::string bytes;
        const char* reason; // part of the message's detail
    };
    // The header must stand at the very first byte, hence the third row. 14400 points are 200
    // inches, or 70000 pixels at 350 dpi. Five levels of ten kids make 100000 pages. 6480 points
    // are 90 inches, or 31500 pixels, which one page may have, so the last row is refused for its
    // pages taken together.
    const Row rows[] = {
        {"PostScript that loops for ever", "%!PS\n{} loop\n", "is not a PDF file"},
        {"PostScript that prints for ever", "%!PS-Adobe-3.0\n{showpage} loop\n",
         "is not a PDF file"},
        {"PostScript in front of a PDF header", "{} loop\n%PDF-1.4\n", "is not a PDF file"},
        {"an empty file", "", "is not a PDF file"},
        {"a page of 200 x 200 inches", pdfOfPages(1, 1, "14400", "14400"),
         "page 1 measures 200.0 x 200.0 inches: more than 32767 pixels a side at 350 dpi"},
        {"100,000 pages in 1 KB", pdfOfPages(5, 10, "100", "100"),
         "the PDF file has 100000 pages, more than the 10000"},
        {"20 pages of 90 x 90 inches", pdfOfPages(1, 20, "6480", "6480"),
         "pages alone need"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        // The looping rows would never return if they were run as PostScript, so refusing them by
        // their first bytes is also what lets this test end.
        const std::string pdf = folder.File("score.pdf");
        writeText(pdf, row.bytes);
        EventLog log;
        ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
        platform::CGhostscriptProcess ghostscript;
        ScriptedMessageBox box;
        EXPECT_FALSE(ConvertPdfToTiff(pdf, TiffPathForPdf(pdf), dialogs, ghostscript));
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].Text(), "PDF to Tiff conversion failed.");
        // Only a part of the detail is compared, as the rows give just the piece that names the
        // reason.
        EXPECT_NE(box.Calls()[0].detail.find(row.reason), std::string::npos)
            << box.Calls()[0].detail;
        EXPECT_EQ(folder.Names().size(), 1u) << "nothing is left beside the PDF";
    }
}

TEST(PdfToTiff, APageUnitMakesThePageLarger)
{
    // /UserUnit 100 makes a page of 144 points 200 inches wide.
    TempFolder folder;
    // 144 points x 100 / 72 are 200 inches, and 72 x 100 / 72 are 100. Without the unit the page
    // would be 2 x 1 inches and pass, so the refusal shows that the unit is taken into account.
    const std::string pdf = folder.File("units.pdf");
    writeText(pdf, pdfOf({"<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 72] /UserUnit 100 >>"}));
    EventLog log;
    ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
    platform::CGhostscriptProcess ghostscript;
    ScriptedMessageBox box;
    EXPECT_FALSE(ConvertPdfToTiff(pdf, TiffPathForPdf(pdf), dialogs, ghostscript));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_NE(box.Calls()[0].detail.find("page 1 measures 200.0 x 100.0 inches"),
              std::string::npos)
        << box.Calls()[0].detail;
}

TEST(PdfToTiff, APageThatNeverFinishesIsStoppedAtItsTimeLimit)
{
    TempFolder folder;
    const std::string pdf = folder.File("forms.pdf");
    writeText(pdf, pdfOfNestedForms());
    EventLog log;
    ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
    platform::CGhostscriptProcess ghostscript;
    ScriptedMessageBox box;
    PdfConversionLimits limits;
    // Shortened from the default to keep the test quick. The page would draw for far longer, so
    // the limit is certain to be what stops it, and the message repeats it as 0.5 s.
    limits.pageTime = std::chrono::milliseconds{500};
    EXPECT_FALSE(ConvertPdfToTiff(pdf, TiffPathForPdf(pdf), dialogs, ghostscript, limits));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].detail, "page 1 did not finish within 0.5 s");
    EXPECT_EQ(folder.Names().size(), 1u) << "the half-drawn TIFF file is gone";
}

TEST(PdfToTiff, CancelStopsTheConversionAndLeavesNothing)
{
    TempFolder folder;
    const std::string pdf = folder.File("forms.pdf");
    writeText(pdf, pdfOfNestedForms());
    const std::string tiff = TiffPathForPdf(pdf);
    EventLog log;
    ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
    platform::CGhostscriptProcess ghostscript;
    ScriptedMessageBox box;
    // The file has one page, so the window presses Cancel once a bar that counts to 1 is shown.
    // The page never finishes drawing, which leaves ample time for it.
    CancellingWindow window(1);
    EXPECT_FALSE(ConvertPdfToTiff(pdf, tiff, dialogs, ghostscript));
    EXPECT_EQ(window.opened, std::vector<bool>{true}) << "the display offers Cancel";
    EXPECT_TRUE(window.cancelled) << "while the page was drawn";
    EXPECT_TRUE(box.Calls().empty()) << "the user's own Cancel is not told back";
    EXPECT_EQ(folder.Names().size(), 1u);
}

TEST(PdfToTiff, TheTiffFileMayNotPassItsLimit)
{
    TempFolder folder;
    const std::string pdf = copyInto(folder, PagePath("two_pages.pdf"), "score.pdf");
    EventLog log;
    ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
    platform::CGhostscriptProcess ghostscript;
    ScriptedMessageBox box;
    PdfConversionLimits limits;
    // Too small for two pages at 350 dpi. The message must name this number, which shows that the
    // caller's limit is used and not the default.
    limits.tiffBytes = 1000;
    EXPECT_FALSE(ConvertPdfToTiff(pdf, TiffPathForPdf(pdf), dialogs, ghostscript, limits));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].detail,
              "the TIFF file would be larger than 1000 bytes, the most that a page file may have");
    EXPECT_EQ(folder.Names().size(), 1u);
}

// One runner's worker serves conversion after conversion; a run past its
// file limit or stopped by Cancel ends it, and the next conversion starts a
// fresh one, which holds no limit of the run before.
TEST(PdfToTiff, AWorkerServesConversionsUntilARunFailsOrIsStopped)
{
    TempFolder folder;
    const std::string pdf = copyInto(folder, PagePath("two_pages.pdf"), "score.pdf");
    const std::string forms = folder.File("forms.pdf");
    writeText(forms, pdfOfNestedForms());
    EventLog log;
    // The TIFF file of the first conversion is still there for the later ones, so the question
    // comes up and has to be answered with a new conversion.
    ScriptedDialogs dialogs(log, ExistingTiffChoice::ConvertAgain);
    platform::CGhostscriptProcess ghostscript;
    // True only if the conversion succeeds, shows no message and leaves a readable file of two
    // pages. Each call has its own message box, so a message of a failed run does not count
    // against the next.
    const auto converts = [&](const PdfConversionLimits& limits) {
        ScriptedMessageBox box;
        const bool converted =
            ConvertPdfToTiff(pdf, TiffPathForPdf(pdf), dialogs, ghostscript, limits);
        int count = 0;
        return converted && box.Calls().empty() &&
               ImgGetPageCount(TiffPathForPdf(pdf).c_str(), &count) == kImgOk && count == 2;
    };

    ASSERT_TRUE(converts({})) << ghostscript.Output();
    const int worker = ghostscript.Worker();
    ASSERT_GT(worker, 0) << "the worker waits for the next run";
    // Signal 0 is not delivered; it only asks whether the process exists.
    EXPECT_EQ(::kill(worker, 0), 0);
    ASSERT_TRUE(converts({})) << ghostscript.Output();
    EXPECT_EQ(ghostscript.Worker(), worker) << "the page listing and rendering of both";

    PdfConversionLimits small;
    small.tiffBytes = 1000;
    // The worker's id is -1 once a run has failed. A killed process that nobody has waited for
    // would still answer signal 0, so the check after it proves the reaping as well.
    EXPECT_FALSE(converts(small));
    EXPECT_EQ(ghostscript.Worker(), -1);
    EXPECT_NE(::kill(worker, 0), 0) << "killed and reaped";
    // Back to the default limits: if the 1000 bytes still held in the worker, this conversion
    // would fail.
    ASSERT_TRUE(converts({})) << ghostscript.Output();
    EXPECT_NE(ghostscript.Worker(), -1);

    {
        // The inner scope restores the previous progress window before the next conversion starts.
        ScriptedMessageBox box;
        CancellingWindow window(1);
        EXPECT_FALSE(ConvertPdfToTiff(forms, TiffPathForPdf(forms), dialogs, ghostscript));
        EXPECT_TRUE(window.cancelled);
    }
    EXPECT_EQ(ghostscript.Worker(), -1);
    ASSERT_TRUE(converts({})) << ghostscript.Output();
    EXPECT_EQ(folder.Names().size(), 3u) << "the two PDF files and one TIFF file";
}

namespace
{

// A warm-up that never ends: the page whose drawing never ends, rendered.
platform::GhostscriptWarmUp endlessWarmUp()
{
    // A warm-up is the text of a file and a function that turns the file's path into runs, each a
    // list of arguments. Here it is a single run, whose drawing goes to /dev/null and so leaves no
    // file.
    return {pdfOfNestedForms(), [](const std::string& path) {
                return std::vector<std::vector<std::string>>{PdfToTiffArguments(path, "/dev/null")};
            }};
}

// Whether the process `pid` is gone: killed, and reaped by whoever is its
// parent.
bool gone(int pid)
{
    // ESRCH matters: a process that exists but may not be signalled fails too, with another error.
    // A process that has ended but was not reaped still exists for this call, so true means both.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The descriptors the process `pid` holds above the standard three.
std::vector<std::string> descriptorsAboveThree(int pid)
{
    std::vector<std::string> held;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        // The entries are named by number. 0, 1 and 2 are left out and 3 is the first that counts;
        // for each one the target of its link is returned, which a failed comparison can be traced
        // by.
        if (std::stoi(entry.path().filename().string()) > 2)
            held.push_back(std::filesystem::read_symlink(entry.path()).string());
    }
    return held;
}

// A watch that lets a run go on, or one that stops it at its first look.
template <bool going> struct FixedWatch : platform::IGhostscriptWatch {
    // Accepts whatever the worker prints, so that Going alone decides whether the run continues.
    bool Line(std::string_view) override { return true; }
    bool Going() override { return going; }
};
using PatientWatch = FixedWatch<true>;
using StoppingWatch = FixedWatch<false>;

} // namespace

// A worker started and warmed ahead, while the user still chooses the file,
// serves the conversion that follows and the next, holding nothing of the
// warm-up but its channel and output.
TEST(PdfToTiffAhead, AWarmedWorkerServesTheConversionsThatFollow)
{
    TempFolder folder;
    const std::string pdf = copyInto(folder, PagePath("two_pages.pdf"), "score.pdf");
    EventLog log;
    ScriptedDialogs dialogs(log, ExistingTiffChoice::ConvertAgain);
    platform::CGhostscriptProcess ghostscript;
    ASSERT_TRUE(ghostscript.Warm(PdfConversionWarmUp()));
    // Read before the warm-up is awaited: Warm has to start the process itself and not leave that
    // to the first conversion.
    const int worker = ghostscript.Worker();
    ASSERT_GT(worker, 0) << "started at once, before any conversion";
    PatientWatch patient;
    ASSERT_TRUE(ghostscript.AwaitWarmUp(patient));
    ASSERT_EQ(ghostscript.Worker(), worker) << "the warm-up succeeded";
    // Checked only after the wait, because the warm-up's file may still be open while it is being
    // run.
    EXPECT_EQ(descriptorsAboveThree(worker).size(), 2u)
        << "its channel and output; the warm-up's file is closed";

    for (int conversion = 0; conversion < 2; ++conversion) {
        ScriptedMessageBox box;
        ASSERT_TRUE(ConvertPdfToTiff(pdf, TiffPathForPdf(pdf), dialogs, ghostscript))
            << ghostscript.Output();
        EXPECT_TRUE(box.Calls().empty());
        int count = 0;
        EXPECT_EQ(ImgGetPageCount(TiffPathForPdf(pdf).c_str(), &count), kImgOk);
        EXPECT_EQ(count, 2);
        // The same id after both conversions shows that the warmed process did the work. A fresh
        // worker would convert just as well and hide a warm-up that was wasted.
        EXPECT_EQ(ghostscript.Worker(), worker) << "conversion " << conversion;
    }
}

// A warm-up that goes wrong costs the conversion after it nothing but a
// fresh worker.
TEST(PdfToTiffAhead, AWarmUpThatGoesWrongLeavesTheConversionWhole)
{
    // The name is defined nowhere, so load raises a PostScript error and the run fails by itself,
    // without a kill or a time limit.
    const platform::GhostscriptWarmUp failing{
        "%!PS\n/nothing-of-this-name load\n", [](const std::string& path) {
            return std::vector<std::vector<std::string>>{PdfInfoArguments(path)};
        }};
    struct Case {
        const char* what;
        platform::GhostscriptWarmUp warmUp;
        bool killed; // the worker killed from outside while warming
        std::chrono::milliseconds timeLimit;
    };
    // Long enough for the first two cases to end by their own cause. The third has 300 ms instead,
    // as its drawing would not end in reasonable time.
    constexpr auto kAmple = platform::CGhostscriptProcess::kWarmUpTimeLimit;
    const Case cases[] = {
        {"a warm-up run that fails", failing, false, kAmple},
        {"a worker killed while warming", endlessWarmUp(), true, kAmple},
        {"a warm-up still going at its time limit", endlessWarmUp(), false,
         std::chrono::milliseconds{300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string pdf = copyInto(folder, PagePath("two_pages.pdf"), "score.pdf");
        EventLog log;
        ScriptedDialogs dialogs(log, ExistingTiffChoice::Cancel);
        platform::CGhostscriptProcess ghostscript;
        ASSERT_TRUE(ghostscript.Warm(c.warmUp, c.timeLimit));
        const int warmed = ghostscript.Worker();
        if (c.killed) {
            // The kill comes from outside, so the owner has not been told and must find the worker
            // dead when the conversion needs it.
            ASSERT_EQ(::kill(warmed, SIGKILL), 0);
        }
        ScriptedMessageBox box;
        // The failed warm-up must stay invisible: the conversion succeeds, no message is shown,
        // and another process than the warmed one has served it.
        ASSERT_TRUE(ConvertPdfToTiff(pdf, TiffPathForPdf(pdf), dialogs, ghostscript))
            << ghostscript.Output();
        EXPECT_TRUE(box.Calls().empty());
        EXPECT_GT(ghostscript.Worker(), 0);
        EXPECT_NE(ghostscript.Worker(), warmed);
        EXPECT_TRUE(gone(warmed)) << "reaped";
        EXPECT_EQ(folder.Names().size(), 2u);
    }
}

// However a warmed worker's run or wait is stopped, and when its owner
// ends, the worker is killed and reaped at once; the next conversion gets a
// fresh worker.
TEST(PdfToTiffAhead, AStoppedOrEndedWorkerIsGoneAndTheNextIsFresh)
{
    TempFolder folder;
    const std::string pdf = copyInto(folder, PagePath("two_pages.pdf"), "score.pdf");
    const std::string forms = folder.File("forms.pdf");
    writeText(forms, pdfOfNestedForms());
    using Owner = std::unique_ptr<platform::CGhostscriptProcess>;
    // The stop takes the owner by reference, not just the worker, so that a case can also replace
    // the owner and thereby end it.
    struct Case {
        const char* what;
        platform::GhostscriptWarmUp warmUp;
        // Stops or ends the warmed worker.
        std::function<void(Owner&)> stop;
    };
    const Case cases[] = {
        {"Cancel while the page is drawn", PdfConversionWarmUp(),
         [&](Owner& ghostscript) {
             EventLog log;
             ScriptedDialogs dialogs(log, ExistingTiffChoice::ConvertAgain);
             ScriptedMessageBox box;
             CancellingWindow window(1);
             EXPECT_FALSE(ConvertPdfToTiff(forms, TiffPathForPdf(forms), dialogs, *ghostscript));
             EXPECT_TRUE(window.cancelled);
             EXPECT_TRUE(box.Calls().empty()) << "the user's own Cancel is not told back";
         }},
        {"Cancel while the worker warms", endlessWarmUp(),
         [](Owner& ghostscript) {
             StoppingWatch cancel;
             // The watch refuses at its first look, so the wait returns false although the warm-up
             // has not ended.
             EXPECT_FALSE(ghostscript->AwaitWarmUp(cancel));
         }},
        {"the owner ends", endlessWarmUp(),
         [](Owner& ghostscript) {
             // The assignment destroys the old owner, whose destructor has to end the worker. The
             // new owner has started none, so the check for -1 after the stop fits this case too.
             ghostscript = std::make_unique<platform::CGhostscriptProcess>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owner ghostscript = std::make_unique<platform::CGhostscriptProcess>();
        ASSERT_TRUE(ghostscript->Warm(c.warmUp));
        const int worker = ghostscript->Worker();
        ASSERT_GT(worker, 0);
        c.stop(ghostscript);
        EXPECT_EQ(ghostscript->Worker(), -1);
        // Checked with no wait in between, so a worker that is killed but reaped later would fail
        // here.
        EXPECT_TRUE(gone(worker)) << "killed and reaped before the stop returned";
        EventLog log;
        ScriptedDialogs dialogs(log, ExistingTiffChoice::ConvertAgain);
        ScriptedMessageBox box;
        EXPECT_TRUE(ConvertPdfToTiff(pdf, TiffPathForPdf(pdf), dialogs, *ghostscript))
            << ghostscript->Output();
        EXPECT_GT(ghostscript->Worker(), 0) << "a fresh worker";
        EXPECT_EQ(folder.Names().size(), 3u) << "the two PDF files and one TIFF file";
    }
}

// A worker does not outlive the program: killed however its parent ends,
// even while it warms and nothing waits on it.
TEST(PdfToTiffAhead, AWorkerEndsWithItsKilledParent)
{
    // Carries the worker's id from the forked program to the test, which could not learn it
    // otherwise: the worker is the child of a child.
    int pids[2];
    ASSERT_EQ(::pipe(pids), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        // The program: a worker warming without end, its id told, then
        // nothing until the program is killed.
        ::close(pids[0]);
        platform::CGhostscriptProcess ghostscript;
        const int worker = ghostscript.Warm(endlessWarmUp()) ? ghostscript.Worker() : -1;
        // The forked copy must not return into the test framework, which would run the remaining
        // tests a second time. It leaves through _exit if the write fails and otherwise sleeps
        // until it is killed.
        if (::write(pids[1], &worker, sizeof worker) != sizeof worker)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(pids[1]);
    int worker = -1;
    // The write end is closed above, so if the program dies before it writes, this read ends with
    // 0 bytes instead of blocking, and no id counts as told.
    const bool told = ::read(pids[0], &worker, sizeof worker) == sizeof worker;
    ::close(pids[0]);
    // Opened while the parent still lives, so the descriptor stands for this very process even if
    // its number is given to another later. waitpid is no help here, as the worker is not a child
    // of the test.
    const int watch = told && worker > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, worker, 0))
                                         : -1;
    ::kill(parent, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(parent, &status, 0), parent);
    // Comes after the kill and the wait on purpose: a failure here leaves the test, and the forked
    // program must be gone by then.
    ASSERT_GE(watch, 0) << "the worker ran";
    // The worker's end is the event waited for; the bound only keeps a
    // failure from hanging the test.
    constexpr int kFailureBoundMs = 30'000;
    // A process descriptor becomes readable when its process ends, so poll returns 1 at that
    // moment and 0 if the bound passes first.
    pollfd ended{watch, POLLIN, 0};
    const bool workerEnded = ::poll(&ended, 1, kFailureBoundMs) == 1;
    ::close(watch);
    // Cleans up after a failure, since an endless warm-up would otherwise keep running beyond the
    // test.
    if (!workerEnded)
        ::kill(worker, SIGKILL);
    EXPECT_TRUE(workerEnded) << "the worker outlived its parent";
}

TEST(PdfToTiff, TheHeaderOfAPdfFile)
{
    struct Row {
        const char* bytes;
        bool pdf;
    };
    // A digit is needed on both sides of the dot, so "%PDF-1." and "%PDF-x.4" are refused, while
    // "%PDF-2.0" passes without a line end. Case counts, and nothing may stand in front, not even
    // a space.
    const Row rows[] = {
        {"%PDF-1.4\n", true}, {"%PDF-2.0", true},   {"%PDF-1.", false},  {"%PDF-x.4", false},
        {"%!PS-Adobe", false}, {" %PDF-1.4", false}, {"%pdf-1.4", false}, {"", false},
    };
    for (const Row& row : rows) {
        const std::string_view text = row.bytes;
        // The span ends where the text does, without the terminating zero. The empty row so gives
        // a span of length 0, from which no byte may be read.
        EXPECT_EQ(IsPdfHeader(std::span{reinterpret_cast<const std::uint8_t*>(text.data()),
                                        text.size()}),
                  row.pdf)
            << row.bytes;
    }
}
