// The File menu's Print and Save as PDF of a score view, with the dialogs
// answered by script: the Print dialog only for several score parts, its
// choice deciding the pages, Cancel printing nothing, a printer writing a
// file with each page on its own paper, and a job that cannot start.

#include "poppler_tools.h"
#include "two_part_score.h"

#include "app/app_flags.h"
#include "print/print_dialogs.h"
#include "print/print_strings.h"
#include "print/printer_record.h"
#include "dialogs/page_setup/page_setup_model.h"
#include "dialogs/structure_dialogs.h"
#include "geometry/paper_units.h"
#include "vovdoc/commands/structure_commands.h"
#include "print/score_printing.h"
#include "support/scripted_message_box.h"
#include "store/score_cursor.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Answers the print dialogs from its fields and records what each was asked. A test sets the
// answers before it starts a run and reads the records after it; an empty optional stands for
// Cancel.
class ScriptedPrintDialogs : public IPrintDialogs
{
public:
    std::optional<int> ChoosePrintScope() override
    {
        ++m_nScopeAsked;
        return m_Scope;
    }
    // Accepts the dialog every time and turns the printer into a PDF writer, so the job ends in a
    // file that can be read back. A from or to of 0 in the script leaves the caller's own value; 2
    // and 5 narrow the run to those pages.
    bool ChoosePrinter(QPrinter& printer, int minPage, int maxPage, int& from, int& to) override
    {
        m_nMin = minPage;
        m_nMax = maxPage;
        m_pPrinter = &printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_strPrinterFile);
        from = m_nFrom > 0 ? m_nFrom : from;
        to = m_nTo > 0 ? m_nTo : to;
        return true;
    }
    std::optional<std::string> ChoosePdfFile(const std::string& suggestion) override
    {
        m_strSuggestion = suggestion;
        return m_PdfFile;
    }
    // Counts the call without running the paint callback, so no page is drawn for a preview.
    void ShowPreview(QPrinter&, const std::function<void(QPrinter&)>&) override { ++m_nPreviews; }
    std::optional<PrintDriverChoice> ChoosePrintDriver(int driver) override
    {
        m_aDriversShown.push_back(driver);
        return m_Driver;
    }
    // The status keeps a reference to these dialogs, so they must outlive the job that owns it.
    std::unique_ptr<IPrintStatus> ShowPrintStatus(const std::string& document,
                                                  const std::string& /*printer*/) override
    {
        m_strStatusDocument = document;
        return std::make_unique<Status>(*this);
    }

    // The status window's Cancel is pressed when page m_nCancelAt is next.
    class Status : public IPrintStatus
    {
    public:
        explicit Status(ScriptedPrintDialogs& owner) : m_Owner(owner) {}
        // The flag is worked out afresh for each page: with m_nCancelAt at 3, pages 1 and 2 leave
        // it false and page 3 sets it. Pages count from 1, so the default 0 cancels nothing.
        void SetPage(int page) override
        {
            m_Owner.m_aStatusPages.push_back(page);
            m_bCancelled = page == m_Owner.m_nCancelAt;
        }
        bool IsCancelled() const override { return m_bCancelled; }

    private:
        ScriptedPrintDialogs& m_Owner;
        bool m_bCancelled = false;
    };

    // The defaults let a run through: all score parts, and the driver dialog accepted. The PDF
    // file has no default, so a test that saves one has to name it.
    std::optional<int> m_Scope = kPrintAllParts;
    std::optional<std::string> m_PdfFile;
    QString m_strPrinterFile;
    int m_nFrom = 0;
    int m_nTo = 0;
    int m_nScopeAsked = 0;
    int m_nPreviews = 0;
    // Both stay 0 until the printer dialog is asked, which lets a test see that it was not.
    int m_nMin = 0;
    int m_nMax = 0;
    std::string m_strSuggestion;
    std::optional<PrintDriverChoice> m_Driver = PrintDriverChoice{};
    std::vector<int> m_aDriversShown;
    std::string m_strStatusDocument;
    std::vector<int> m_aStatusPages;
    int m_nCancelAt = 0;
    QPrinter* m_pPrinter = nullptr;
};

// The Application flags as they were, put back.
class AppFlagsScope
{
public:
    // The old flags are read in the initialiser, before the body replaces them; the other way
    // round the destructor would put back the test's own flags.
    explicit AppFlagsScope(std::uint32_t flags) : m_dwSaved(GetAppFlags()) { SetAppFlags(flags); }
    ~AppFlagsScope() { SetAppFlags(m_dwSaved); }
    // A copy would put the flags back a second time, possibly over a later change.
    AppFlagsScope(const AppFlagsScope&) = delete;
    AppFlagsScope& operator=(const AppFlagsScope&) = delete;

private:
    std::uint32_t m_dwSaved;
};

// Gives each test a fresh two-part score, scripted dialogs and a temporary folder. m_Printing is
// built from the score and the dialogs, so they are declared before it and destroyed after it.
class ScorePrinting : public ::testing::Test
{
protected:
    // The view shows the second score part.
    ScorePrinting() : m_Printing(m_Score.doc, *m_Score.staves, 1, m_Dialogs)
    {
        ScoreContext* context = m_Score.Context();
        // Cursor 1 stands on the second score part, whose 4 pages tell a print of the current part
        // from one of all 7.
        ResetCursor(context, 1);
        SelectScorePart(context, 1, 1);
        SelectPage(context, 1, 0);
    }
    // The path lies in the temporary folder, which is removed together with the fixture.
    QString File(const char* name) { return m_Folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_Folder;
    TwoPartScore m_Score;
    ScriptedPrintDialogs m_Dialogs;
    CScorePrinting m_Printing;
    ScriptedMessageBox m_Box;
};

} // namespace

TEST_F(ScorePrinting, SaveAsPdfPrintsTheScopeChosen)
{
    struct Row {
        const char* name;
        int scope;
        int pages;
    } const rows[] = {
        {"all score parts", kPrintAllParts, 7},
        {"the view's score part, the second", kPrintCurrentPart, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Dialogs.m_Scope = row.scope;
        // Each row writes a file of its own, so a page count cannot come from the row before.
        const QString pdf = File(row.name) + QStringLiteral(".pdf");
        m_Dialogs.m_PdfFile = pdf.toStdString();
        m_Printing.OnSaveAsPdf("score.pdf");
        EXPECT_EQ(m_Dialogs.m_strSuggestion, "score.pdf");
        EXPECT_EQ(PdfPageCount(pdf), row.pages);
    }
    // One question for each of the two runs: the first answer is not reused for the second.
    EXPECT_EQ(m_Dialogs.m_nScopeAsked, 2);
    EXPECT_TRUE(m_Box.Calls().empty());
    EXPECT_NE(m_Score.staves->m_Options.m_wOptions & kViewPrintOptionKept, 0)
        << "the print option is kept after the first print";
}

// Cancels at the two places in turn: first at the scope, where the file dialog must not follow,
// then at the file dialog itself. Neither counts as an error, so no message box appears.
TEST_F(ScorePrinting, CancelPrintsNothing)
{
    m_Dialogs.m_Scope.reset();
    m_Dialogs.m_PdfFile = File("cancelled.pdf").toStdString();
    m_Printing.OnSaveAsPdf("score.pdf");
    EXPECT_TRUE(m_Dialogs.m_strSuggestion.empty()) << "no file is asked for";
    m_Dialogs.m_Scope = kPrintAllParts;
    m_Dialogs.m_PdfFile.reset();
    m_Printing.OnSaveAsPdf("score.pdf");
    EXPECT_FALSE(QFile::exists(File("cancelled.pdf")));
    EXPECT_TRUE(m_Box.Calls().empty());
}

// With a single score part there is nothing to choose, so the scripted scope goes unread and the
// one page is saved.
TEST_F(ScorePrinting, OneScorePartAsksNoScope)
{
    PageDrawing single(PageSettings(kSystemTypeSolo, 1, 3));
    CScorePrinting printing(single.doc, *single.staves, 1, m_Dialogs);
    m_Dialogs.m_PdfFile = File("single.pdf").toStdString();
    printing.OnSaveAsPdf("single.pdf");
    EXPECT_EQ(m_Dialogs.m_nScopeAsked, 0);
    EXPECT_EQ(PdfPageCount(File("single.pdf")), 1);
}

TEST_F(ScorePrinting, APrinterTakesEachPageOnItsPaper)
{
    m_Dialogs.m_strPrinterFile = File("printer.pdf");
    m_Dialogs.m_nFrom = 2;
    m_Dialogs.m_nTo = 5;
    m_Printing.OnFilePrint(false);
    // The dialog is offered the whole run, 1 to 7; the script narrows it afterwards.
    EXPECT_EQ(m_Dialogs.m_nMin, 1);
    EXPECT_EQ(m_Dialogs.m_nMax, 7);
    // Both ends are printed: 5 - 2 + 1 = 4 pages.
    ASSERT_EQ(PdfPageCount(File("printer.pdf")), 4);
    const std::vector<PdfPageSize> sizes = PdfPageSizes(File("printer.pdf"), 4);
    // The loop indexes four sizes, so the test has to stop here if there are fewer.
    ASSERT_EQ(sizes.size(), 4u);
    // Pages 2 to 5: the second is the landscape page 3.
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(sizes[n].m_dWidth > sizes[n].m_dHeight, n == 1);
    }
    EXPECT_TRUE(m_Box.Calls().empty());
}

TEST_F(ScorePrinting, AJobThatCannotStartIsTold)
{
    // The folder named here is not created, so the printer cannot open its output file.
    m_Dialogs.m_strPrinterFile = File("missing/printer.pdf");
    m_Printing.OnFilePrint(false);
    // Asserted because the next line reads the first call.
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].textId, IDS_PRINT_JOB_FAILED);
    EXPECT_EQ(m_Dialogs.m_nPreviews, 0);
}

// The argument true takes the preview path; ChoosePrinter is not called, so the highest page
// recorded stays 0.
TEST_F(ScorePrinting, ShiftCtrlShowsThePreview)
{
    m_Printing.OnFilePrint(true);
    EXPECT_EQ(m_Dialogs.m_nPreviews, 1);
    EXPECT_EQ(m_Dialogs.m_nMax, 0) << "no printer dialog";
}

// Runs the same save with the flag clear and set and with each kind of answer, checking whether
// the dialog came up, what was printed and what became of the flag.
TEST_F(ScorePrinting, ThePrintDriverDialogWhileTheFlagAsksForIt)
{
    struct Row {
        const char* name;
        std::uint32_t flags;
        std::optional<PrintDriverChoice> answer;
        // Whether it was shown, pages printed, the flag afterwards.
        bool shown;
        int pages;
        bool flagAfter;
    } const rows[] = {
        {"flag clear: not shown", 0, PrintDriverChoice{}, false, 7, false},
        {"OK keeps asking", kAppFlagShowPrintDriver, PrintDriverChoice{kPrintDriverSystem, false},
         true, 7, true},
        {"Do not show again clears the flag", kAppFlagShowPrintDriver,
         PrintDriverChoice{kPrintDriverOwn, true}, true, 7, false},
        {"Cancel prints nothing", kAppFlagShowPrintDriver, std::nullopt, true, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set anew for each row and put back at its end, so the row that clears the flag does not
        // affect the next one.
        const AppFlagsScope flags(row.flags);
        m_Dialogs.m_aDriversShown.clear();
        m_Dialogs.m_Driver = row.answer;
        // A finished print sets this option, and the driver offered depends on it; without
        // clearing it, later rows would start from the outcome of earlier ones.
        m_Score.staves->m_Options.m_wOptions &= ~kViewPrintOptionKept;
        const QString pdf = File(row.name) + QStringLiteral(".pdf");
        m_Dialogs.m_PdfFile = pdf.toStdString();
        m_Printing.OnSaveAsPdf("score.pdf");
        EXPECT_EQ(!m_Dialogs.m_aDriversShown.empty(), row.shown);
        if (row.shown) {
            EXPECT_EQ(m_Dialogs.m_aDriversShown.front(), kPrintDriverOwn)
                << "the option was clear, so the program's driver is offered";
        }
        // A cancelled run leaves no file. That counts as 0 pages here, because pdfinfo would fail
        // the test on a missing file.
        EXPECT_EQ(QFile::exists(pdf) ? PdfPageCount(pdf) : 0, row.pages);
        EXPECT_EQ(TestAppFlag(kAppFlagShowPrintDriver), row.flagAfter);
        EXPECT_EQ((m_Score.staves->m_Options.m_wOptions & kViewPrintOptionKept) != 0,
                  row.pages > 0)
            << "the option is set whatever driver was chosen";
    }
}

TEST_F(ScorePrinting, TheJobIsNamedAfterTheDocumentAndItsStatusShowsEachPage)
{
    // A separate printing object, since the fixture's own is built without a document name.
    CScorePrinting printing(m_Score.doc, *m_Score.staves, 1, m_Dialogs, "Sonata in G");
    m_Dialogs.m_strPrinterFile = File("named.pdf");
    printing.OnFilePrint(false);
    EXPECT_EQ(m_Dialogs.m_strStatusDocument, "Sonata in G");
    EXPECT_EQ(m_Dialogs.m_aStatusPages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // The title is looked for anywhere in the tool's output; the file is called named.pdf, so its
    // name cannot supply the match.
    const std::string info = RunTool(QStringLiteral("pdfinfo"), {File("named.pdf")});
    EXPECT_NE(info.find("Sonata in G"), std::string::npos) << info;
}

// The cancel comes when page 3 is announced, after two pages have gone to the job. No further page
// may be announced, and the file begun must be gone.
TEST_F(ScorePrinting, CancelInTheStatusWindowAbandonsTheJob)
{
    m_Dialogs.m_strPrinterFile = File("abandoned.pdf");
    m_Dialogs.m_nCancelAt = 3;
    m_Printing.OnFilePrint(false);
    EXPECT_EQ(m_Dialogs.m_aStatusPages, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(QFile::exists(File("abandoned.pdf"))) << "an abandoned job leaves no printed file";
    EXPECT_TRUE(m_Box.Calls().empty()) << "a cancelled job is no failure to report";
}

TEST_F(ScorePrinting, PrintStartsFromThePrintSetupRecord)
{
    // What File > Print Setup chose stays on the one record every run takes.
    SharedPrinter().setCreator(QStringLiteral("Print Setup"));
    m_Dialogs.m_strPrinterFile = File("shared.pdf");
    m_Printing.OnFilePrint(false);
    // Compares addresses, which proves that the run used the shared record and not a copy. It is
    // asserted because the next line reads through the pointer, and a printer local to the run
    // would no longer exist.
    ASSERT_EQ(m_Dialogs.m_pPrinter, &SharedPrinter());
    EXPECT_EQ(m_Dialogs.m_pPrinter->creator(), QStringLiteral("Print Setup"));
    EXPECT_EQ(PdfPageCount(File("shared.pdf")), 7);
}

namespace
{

// Page Setup answered as a person choosing A4, then Landscape.
class LandscapeA4Setup : public IStructureDialogs
{
public:
    // The model starts from the format passed in, takes the two choices in turn, and its working
    // copy goes back to the caller; true stands for OK.
    bool PageSetup(PageSetupChoice& choice) override
    {
        CPageSetupModel model(true);
        model.SetReference(choice.m_Format);
        model.ChoosePaperType(kPaperA4);
        model.ChooseOrientation(kOrientationLandscape);
        choice.m_Format = model.Working();
        return true;
    }
    // The interface requires these, but this test opens Page Setup alone, so they answer as if
    // declined.
    bool InstrumentTemplates(CEMFDoc&, InstrumentTemplateTable&, int) override { return false; }
    int SystemManager(CEMFDoc&, int, SystemManagerChoice&) override { return 0; }
    bool StaveTemplates(StaffTypeTable&) override { return false; }
};

} // namespace

TEST_F(ScorePrinting, ALandscapeA4PageSetUpIsSavedAsALandscapePage)
{
    PageDrawing single(PageSettings(kSystemTypeSolo, 1, 3));
    LandscapeA4Setup setup;
    std::uint8_t viewOptions = 0;
    // Changes the document's page format before anything is printed; if it fails, the sizes below
    // would be those of the old page.
    ASSERT_EQ(OnPageSetup(single.doc, setup, viewOptions, nullptr), 1);
    CScorePrinting printing(single.doc, *single.staves, 0, m_Dialogs);
    m_Dialogs.m_PdfFile = File("landscape.pdf").toStdString();
    printing.OnSaveAsPdf("landscape.pdf");
    const std::vector<PdfPageSize> sizes = PdfPageSizes(File("landscape.pdf"), 1);
    ASSERT_EQ(sizes.size(), 1u);
    // 3514 x 2485 units at 300 per inch, in points: the PDF names it the
    // standard A4 sheet of 842 x 595 points, turned.
    constexpr double kPointsPerUnit = 72.0 / 300.0;
    // Covers the gap between the units and the named sheet: 3514 * 0.24 = 843.36 against 842, and
    // 2485 * 0.24 = 596.4 against 595, so up to 1.4 points.
    constexpr double kSheetRounding = 1.5;
    EXPECT_NEAR(sizes[0].m_dWidth, 3514 * kPointsPerUnit, kSheetRounding);
    EXPECT_NEAR(sizes[0].m_dHeight, 2485 * kPointsPerUnit, kSheetRounding);
}
