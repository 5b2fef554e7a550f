/*
 * Keeps the page rows of a recognition run from the adding of files to the hand-over of their
 * entries. AddFile makes one entry for each page and sorts it in by row text; Remove, MoveUp,
 * MoveDown and Buttons work on row indices that the caller passes by value, so they can sort them
 * freely. SaveAs draws each page through its entry into one file and then rebuilds the rows from
 * that file with AddFile. TakeInto moves the entries out, which ends the rows' ownership of them.
 */
#include "images/page_list_rows.h"

#include "images/image_handle.h"
#include "images/pdf_to_tiff.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isPdfPath(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    // A path that is only ".pdf" does not count, since its dot is at position 0, while "scan.PDF"
    // does.
    return dot != std::string::npos && dot > 0 && lowerCase(path.substr(dot + 1)) == "pdf";
}

void warnUnreadable(const std::string& path, int status)
{
    platform::Message warning;
    // Every status but the compressed BMP one gets the black and white text, also a good status
    // with a page count below 1.
    warning.textId = status == kImgCompressedBmp ? IDS_COMPRESSED_BMP : IDS_NOT_BLACK_AND_WHITE;
    warning.captionId = IDS_BEGIN_RECOGNITION;
    warning.icon = platform::MsgIcon::Warning;
    warning.detail = path;
    platform::ShowMessage(warning);
}

std::string withTifExtension(const std::string& path)
{
    std::filesystem::path result{path};
    result.replace_extension(".TIF");
    return result.string();
}

} // namespace

std::string PageRowText(const std::string& path, int page, int pageCount)
{
    // Without a separator the search gives npos, and npos + 1 wraps to 0, so the whole path is
    // kept.
    std::string text = path.substr(path.find_last_of("\\/") + 1);
    if (pageCount > 1) {
        char number[16];
        // The number is padded to two places so that text order is page order: " p  2" sorts
        // before " p 10", as a space sorts below a digit.
        std::snprintf(number, sizeof number, " p %2d", page);
        text += number;
    }
    return text;
}

std::string FreeTemporaryPageFile(const std::string& folder)
{
    for (unsigned counter = 1;; ++counter) {
        char name[32];
        std::snprintf(name, sizeof name, "OVT%05X.TIF", counter);
        const std::filesystem::path candidate = std::filesystem::path{folder} / name;
        std::error_code error;
        // A lookup that fails also reads as "does not exist", so the search ends there instead of
        // running on.
        if (!std::filesystem::exists(candidate, error))
            return candidate.string();
    }
}

int CPageListRows::AddFile(const std::string& path, const PdfConverter& convertPdf)
{
    std::string file = path;
    if (isPdfPath(path)) {
        file = TiffPathForPdf(path);
        // An empty converter counts as a declined conversion; calling it would throw.
        if (!convertPdf || !convertPdf(path, file))
            return 0;
    }
    int count = 0;
    const int status = ImgGetPageCount(file.c_str(), &count);
    if (status != kImgOk || count < 1) {
        warnUnreadable(file, status);
        return 0;
    }
    for (int page = 1; page <= count; ++page) {
        PageRow row{PageRowText(file, page, count), std::make_unique<CPageEntry>(file, page)};
        row.entry->SetThresholdQuestion(m_fnAskThreshold);
        const std::string key = lowerCase(row.text);
        // The upper bound puts a row behind those with equal text, so a file added twice keeps its
        // earlier rows first.
        const auto at = std::upper_bound(
            m_Rows.begin(), m_Rows.end(), key,
            [](const std::string& k, const PageRow& r) { return k < lowerCase(r.text); });
        m_Rows.insert(at, std::move(row));
    }
    return count;
}

int CPageListRows::Remove(std::vector<int> selected)
{
    std::sort(selected.begin(), selected.end());
    // A repeated index would otherwise delete a second row, the one that moved into the freed
    // place.
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    if (selected.size() > kMaxSelectedRows)
        selected.resize(kMaxSelectedRows);
    if (selected.empty())
        return -1;
    // Deleting from the highest index down keeps the remaining indices valid.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row)
        if (*row >= 0 && *row < static_cast<int>(m_Rows.size()))
            m_Rows.erase(m_Rows.begin() + *row);
    if (m_Rows.empty())
        return -1;
    // The row that moved into the first freed place is selected, or the last row: deleting 3 and 4
    // of five rows leaves three and gives 2.
    return std::min(selected.front(), static_cast<int>(m_Rows.size()) - 1);
}

std::vector<int> CPageListRows::MoveUp(std::vector<int> selected)
{
    std::sort(selected.begin(), selected.end());
    std::vector<int> moved;
    // Going upwards, each row moves into the place its predecessor left, so rows 1 and 2 become 0
    // and 1 in the same order. With row 0 selected the loop ends at once and nothing moves.
    for (const int row : selected) {
        if (row - 1 < 0 || row >= static_cast<int>(m_Rows.size()))
            break;
        std::swap(m_Rows[row - 1], m_Rows[row]);
        moved.push_back(row - 1);
    }
    return moved;
}

std::vector<int> CPageListRows::MoveDown(std::vector<int> selected)
{
    // Highest first, so that neighbouring selected rows do not swap with each other on the way
    // down.
    std::sort(selected.rbegin(), selected.rend());
    std::vector<int> moved;
    for (const int row : selected) {
        if (row < 0 || row + 1 >= static_cast<int>(m_Rows.size()))
            break;
        std::swap(m_Rows[row + 1], m_Rows[row]);
        moved.push_back(row + 1);
    }
    // Collected from the bottom up, the new indices are returned in ascending order.
    std::reverse(moved.begin(), moved.end());
    return moved;
}

PageRowButtons CPageListRows::Buttons(std::vector<int> selected) const
{
    std::sort(selected.begin(), selected.end());
    if (selected.size() > kMaxSelectedRows)
        selected.resize(kMaxSelectedRows);
    PageRowButtons buttons;
    buttons.bRemove = !selected.empty();
    buttons.bMoveUp = !selected.empty() && selected.front() > 0;
    buttons.bMoveDown = !selected.empty() && selected.back() < static_cast<int>(m_Rows.size()) - 1;
    buttons.bSaveAs = !m_Rows.empty();
    buttons.bBegin = !m_Rows.empty();
    return buttons;
}

std::string CPageListRows::SaveAs(const std::string& path, int formatCode)
{
    const std::string target = withTifExtension(path);
    std::error_code error;
    const bool replacing = std::filesystem::exists(target, error);
    // The rows may still have to load pages from the existing target, so it must stay intact until
    // the last page is written.
    const std::string written =
        replacing ? FreeTemporaryPageFile(std::filesystem::path{target}.parent_path().string())
                  : target;

    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        CPageEntry& entry = *m_Rows[i].entry;
        CImage& image = entry.GetImage();
        // Index 0 starts the file with the first page; the higher indices append to it.
        const bool saved = image.GetBits() != nullptr &&
                           image.Save(written.c_str(), formatCode, static_cast<int>(i)) == kImgOk;
        // Freed after each page, so that the save holds one page image at a time.
        entry.FreeImage();
        if (!saved) {
            std::filesystem::remove(written, error);
            platform::Message failure;
            failure.textId = IDS_PAGES_NOT_SAVED;
            failure.captionId = IDS_BEGIN_RECOGNITION;
            failure.icon = platform::MsgIcon::Warning;
            failure.args = {target};
            failure.detail = m_Rows[i].text;
            platform::ShowMessage(failure);
            return {};
        }
    }
    if (replacing) {
        std::filesystem::rename(written, target, error);
        if (error) {
            std::filesystem::remove(written, error);
            return {};
        }
    }
    // The old entries go before the new file is added, or its pages would be sorted in among them.
    m_Rows.clear();
    AddFile(target, {});
    return target;
}

std::string CPageListRows::PartName() const
{
    if (m_Rows.empty())
        return {};
    const std::string& text = m_Rows.front().text;
    // The page suffix follows the extension and is cut with it: "sonata.tif p  1" gives "sonata".
    const std::size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

void CPageListRows::TakeInto(CPageList& list, const std::string& partName)
{
    list.AddTail(std::make_unique<CPageEntry>(partName, 0, std::make_unique<CPageList>()));
    for (PageRow& row : m_Rows)
        list.AddTail(std::move(row.entry));
    // The rows hold null entries after the move and must not stay.
    m_Rows.clear();
}
