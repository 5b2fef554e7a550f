#pragma once
// The rows of the "Begin Recognition" dialog without the dialog: one row per
// page, its text the file's name (with " p %2d" and the page number when the
// file has more than one page), each row owning its page entry. Adding a
// file sorts its rows in among the others by text, ignoring case; moving
// rows keeps them where they were put. At the end the rows go, in order,
// into the run's page list after a part marker.

#include "images/page_list.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Texts of the dialog's warnings and of Save As.
inline constexpr int IDS_BEGIN_RECOGNITION = 24812;
inline constexpr int IDS_COMPRESSED_BMP = 24810;
inline constexpr int IDS_NOT_BLACK_AND_WHITE = 24811;
inline constexpr int IDS_PAGES_NOT_SAVED = 24813;

// The format codes of Save As: its first filter uncompressed, its second
// CCITT Group 4.
inline constexpr int kSaveUncompressed = 40;
inline constexpr int kSaveGroup4 = 262184;

struct PageRow {
    std::string text;
    std::unique_ptr<CPageEntry> entry;
};

// Converts the PDF file into the TIFF file; false when it failed or the user
// declined (the conversion shows its own messages).
using PdfConverter = std::function<bool(const std::string& pdfPath, const std::string& tiffPath)>;

// Which of the dialog's buttons may be pressed.
struct PageRowButtons {
    bool bRemove = false;
    bool bMoveUp = false;
    bool bMoveDown = false;
    bool bSaveAs = false;
    bool bBegin = false;
};

// At most this many selected rows are considered.
inline constexpr std::size_t kMaxSelectedRows = 128;

class CPageListRows
{
public:
    // Adds a row for every page of the file: a PDF file (its extension
    // "pdf" in any case) is first converted into a TIFF file beside it and
    // that file's pages are added. A file that does not read gives a warning
    // and adds nothing. Returns the number of rows added.
    int AddFile(const std::string& path, const PdfConverter& convertPdf);
    // The question each page entry added from now on asks before its grey
    // page becomes black and white (none: the automatic level).
    void SetThresholdQuestion(ThresholdQuestion ask) { m_fnAskThreshold = std::move(ask); }

    // Deletes the selected rows with their entries; returns the row to select
    // next (-1 when the list is empty).
    int Remove(std::vector<int> selected);
    // Moves each selected row one up (ascending) or down (descending),
    // stopping at the first that cannot move; returns the rows selected
    // after the move.
    std::vector<int> MoveUp(std::vector<int> selected);
    std::vector<int> MoveDown(std::vector<int> selected);

    PageRowButtons Buttons(std::vector<int> selected) const;

    // Writes every page, in row order, into one TIFF file at `path` with the
    // extension ".TIF" and the format code, and replaces the rows by the new
    // file's pages. Over an existing file the pages go first to a file
    // "OVT%05X.TIF" beside it, which then takes its place. A page that does
    // not load or write stops the save: it is reported, the rows and the
    // file that was there stay, and nothing new is left behind. The path
    // written, or empty on failure.
    std::string SaveAs(const std::string& path, int formatCode);

    // The part name of the run: the first row's text cut before its last dot.
    std::string PartName() const;
    // Moves the entries, in row order, into `list` after a part marker named
    // `partName`; the rows are then empty.
    void TakeInto(CPageList& list, const std::string& partName);

    const std::vector<PageRow>& Rows() const { return m_Rows; }
    bool IsEmpty() const { return m_Rows.empty(); }

private:
    std::vector<PageRow> m_Rows;
    ThresholdQuestion m_fnAskThreshold;
};

// The row text of page `page` of a file of `pageCount` pages.
std::string PageRowText(const std::string& path, int page, int pageCount);
// The first name "OVT%05X.TIF" (counter 1, 2, ...) that does not exist in
// `folder`.
std::string FreeTemporaryPageFile(const std::string& folder);
