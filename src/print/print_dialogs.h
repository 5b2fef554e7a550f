#pragma once
// What a print run asks the user, behind an interface so that tests answer
// it by script: the Print dialog of a score of several score parts, the
// printer with its page range, the file of Save as PDF and the print
// preview.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QPrinter;

// The Print dialog's choices.
inline constexpr int kPrintCurrentPart = 0;
inline constexpr int kPrintAllParts = 1;

// The Print Driver dialog's choices: the program's own driver or the
// system's; nothing in printing reads which.
inline constexpr int kPrintDriverOwn = 0;
inline constexpr int kPrintDriverSystem = 1;
struct PrintDriverChoice {
    int m_nDriver = kPrintDriverOwn;
    bool m_bDoNotShowAgain = false;
};

// The printing-status window shown while pages go to a printer: the page
// being printed, and Cancel.
class IPrintStatus
{
public:
    virtual ~IPrintStatus() = default;
    // Page `page` is next; the window is kept answering.
    virtual void SetPage(int page) = 0;
    // The user asked to stop the job.
    virtual bool IsCancelled() const = 0;
};

class IPrintDialogs
{
public:
    virtual ~IPrintDialogs() = default;
    // The Print dialog: kPrintCurrentPart or kPrintAllParts; nothing on
    // Cancel.
    virtual std::optional<int> ChoosePrintScope() = 0;
    // The printer's dialog on pages minPage..maxPage; `from` and `to` are
    // the pages chosen (the whole range when printing all). False on Cancel.
    virtual bool ChoosePrinter(QPrinter& printer, int minPage, int maxPage, int& from,
                               int& to) = 0;
    // The file to save the PDF as, starting from `suggestion`; nothing on
    // Cancel.
    virtual std::optional<std::string> ChoosePdfFile(const std::string& suggestion) = 0;
    // The print preview: `paint` draws the pages on the preview's printer
    // whenever it asks.
    virtual void ShowPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
    // The Print Driver dialog starting from `driver`; nothing on Cancel.
    virtual std::optional<PrintDriverChoice> ChoosePrintDriver(int driver)
    {
        return PrintDriverChoice{driver, false};
    }
    // The printing-status window of a job named `document` on `printer`,
    // shown until it is destroyed; null shows none.
    virtual std::unique_ptr<IPrintStatus> ShowPrintStatus(const std::string& /*document*/,
                                                          const std::string& /*printer*/)
    {
        return nullptr;
    }
};
