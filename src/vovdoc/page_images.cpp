/*
 * Finds the image files behind the pages of a score and prepares page images for recognition.
 * Lookups go through FindImageFile, and locate also writes a changed path back into the page and
 * remembers the folder, so one page found in a new place helps to find the next. Walks over the
 * whole score use the work cursor under a guard and select each page afresh. ApplyPageLayout is
 * called repeatedly with one record: it steps through the page list or turns the current page,
 * then fills the record with an image copy and paper data.
 */
#include "vovdoc/page_images.h"

#include "images/image_handle.h"
#include "images/image_record.h"
#include "images/image_wrapper.h"
#include "images/page_list.h"
#include "images/pixel_ops.h"
#include "images/recognition_options.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "platform/vov_document_block.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{

constexpr double kDegreesPerRadian = 57.29577950560105;

bool isFile(const std::filesystem::path& path)
{
    // The overload with an error code reports an unreadable path as no file instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// `path` as it is, else a file of its folder whose name differs only in
// case; empty when neither exists.
std::string existingFile(const std::filesystem::path& path)
{
    if (isFile(path))
        return path.string();
    // A bare file name has no parent, so the current directory is searched, and the result below
    // is again a bare name.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // A folder that cannot be opened or read on ends the search without an exception. If several
    // names differ only in case, the first one the directory lists wins, and that order is
    // unspecified.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (SamePathIgnoringCase(it->path().filename().string(), path.filename().string()) && isFile(it->path()))
            return (path.has_parent_path() ? path.parent_path() / it->path().filename() : it->path().filename())
                .string();
    }
    return {};
}

// A copy of a page (kept in handle sense, white set) in the image library's
// sense; null when memory runs out.
ImageRecordPtr libraryCopy(const ImageRecord* page)
{
    ImageRecordPtr copy = ImageNew();
    if (copy == nullptr || ImageCopy(copy.get(), page) != 0)
        return nullptr;
    // Only 1-bit pages need their sense turned. Pixels and palette are changed together, and on
    // the copy, so the page list's own image stays as it was.
    if (ImageGetBitCount(copy.get()) == 1) {
        Invert(copy.get());
        ImgWriteBinaryPalette(copy.get(), false);
    }
    return copy;
}

void copyPath(char (&to)[256], const std::string& from)
{
    // strncpy adds no terminator when the source fills the space, so the last byte is set by hand.
    // Longer paths are cut to 255 characters.
    std::strncpy(to, from.c_str(), sizeof to - 1);
    to[sizeof to - 1] = '\0';
}

} // namespace

PaperWords PaperWordsForSize(double width, double height)
{
    PaperWords words;
    double longer = height;
    // Equal sides stay portrait. A page of 11 x 8.5 is landscape with a longer side of 11.0, hence
    // Letter, while 8.27 x 11.69 just passes under the 11.7 limit for A4.
    if (width > height) {
        words.m_nOrientation = kLandscape;
        longer = width;
    }
    if (longer <= 11.0)
        words.m_nType = kPaperLetter;
    else if (longer <= 11.7)
        words.m_nType = kPaperA4;
    else if (longer <= 14.0)
        words.m_nType = kPaperLegal;
    else
        words.m_nType = kPaperCustom;
    return words;
}

PageLayoutRecord DefaultPageLayoutRecord()
{
    const VovDocumentBlock& block = g_VovDocBlock;
    // Option bytes that do not decode fall back to a default-built RecognitionOptions.
    const RecognitionOptions options = DecodeRecognitionOptions(block.m_abBytes).value_or(RecognitionOptions{});
    PageLayoutRecord record;
    record.m_nVoices = options.m_bVoiceMode;
    record.m_nSecondValue = options.m_bTextLanguage;
    record.m_nTextFlag = (options.m_wFlags & kRecText) != 0 ? 1 : 0;
    record.m_nTripletFlag = (options.m_wFlags & kRecTriplets) != 0 ? 1 : 0;
    record.m_nEndingFlag = (options.m_wFlags & kRecEndings) != 0 ? 1 : 0;
    record.m_nPaperType = static_cast<std::int16_t>(block.Byte(18));
    record.m_nOrientation = static_cast<std::int16_t>(block.Byte(19));
    // A block without a resolution keeps the page setup's 300 dpi.
    const double resolution = block.Word(22) != 0 ? block.Word(22) : 300.0;
    // Words 24 and 26 are divided by the resolution to give inches: 2550 at 300 dpi is 8.5.
    record.m_dPaperWidth = block.Word(24) / resolution;
    record.m_dPaperHeight = block.Word(26) / resolution;
    return record;
}

bool SamePathIgnoringCase(const std::string& a, const std::string& b)
{
    // The parameters are unsigned char because tolower must not be given a negative value, which a
    // plain char above 127 could be. Texts of different length are unequal.
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

std::string FindImageFile(const std::string& stored, const std::string& folder, const std::string& documentFolder)
{
    if (stored.empty())
        return {};
    std::string name = stored;
    // With forward slashes the file part can be split off on platforms where a backslash is an
    // ordinary character. A stored D:\scans\p1.tif is tried as D:/scans/p1.tif, then as p1.tif in
    // each of the two folders.
    std::ranges::replace(name, '\\', '/');
    if (std::string found = existingFile(name); !found.empty())
        return found;
    const std::filesystem::path filePart = std::filesystem::path(name).filename();
    if (filePart.empty())
        return {};
    for (const std::string* place : {&folder, &documentFolder}) {
        if (place->empty())
            continue;
        if (std::string found = existingFile(std::filesystem::path(*place) / filePart); !found.empty())
            return found;
    }
    return {};
}

std::string CEMFDoc::documentFolder() const
{
    const std::filesystem::path folder = std::filesystem::path(m_strPathName).parent_path();
    // Appending an empty part adds the closing separator. A document without a folder gives an
    // empty string, which FindImageFile skips.
    return folder.empty() ? std::string() : (folder / "").string();
}

int CEMFDoc::locate(char* name, std::size_t capacity, bool keepFolder)
{
    if (name == nullptr || capacity == 0)
        return 0;
    // The name is read up to its terminator or the capacity, whichever comes first, so an
    // unterminated buffer is not overrun.
    const std::string stored(name, strnlen(name, capacity));
    const std::string found = FindImageFile(stored, m_strFolder, documentFolder());
    if (found.empty())
        return 0;
    // With keepFolder a folder already remembered stays; otherwise the folder of the file just
    // found becomes the first fallback for later lookups.
    if (!keepFolder || m_strFolder.empty())
        m_strFolder = (std::filesystem::path(found).parent_path() / "").string();
    // A difference in letter case alone neither rewrites the name nor marks the document as
    // modified.
    if (!SamePathIgnoringCase(found, stored)) {
        // A path that does not fit is not stored cut short: the page keeps
        // its old name and is found again the same way next time.
        if (found.size() >= capacity)
            return 1;
        // The extra byte is the terminator, for which the size check above left room.
        std::memcpy(name, found.c_str(), found.size() + 1);
        m_bModified = true;
    }
    return 1;
}

int CEMFDoc::LocateImage(char* name, std::size_t capacity)
{
    return locate(name, capacity, false);
}

int CEMFDoc::LocatePageImage(int cursor)
{
    if (m_pScore == nullptr)
        return 0;
    // The name is passed as the score's own buffer, so a mended path lands directly in the page. A
    // null name is turned away by locate.
    return locate(GetPageName(m_pScore->GetContext(), cursor), sizeof(ScorePage::m_szName), true);
}

int CEMFDoc::FindPageImageFile(int cursor) const
{
    return pageImagePath(cursor).empty() ? 0 : 1;
}

std::string CEMFDoc::pageImagePath(int cursor) const
{
    if (m_pScore == nullptr)
        return {};
    const char* name = GetPageName(m_pScore->GetContext(), cursor);
    if (name == nullptr)
        return {};
    // Unlike locate, this changes neither the stored name nor the remembered folder, which lets
    // const callers use it.
    return FindImageFile(std::string(name, strnlen(name, sizeof(ScorePage::m_szName))), m_strFolder,
                         documentFolder());
}

// Calls visit with the cursor on each page that can be selected. The caller must have checked that
// there is a score.
void CEMFDoc::forEachPage(int cursor, const std::function<void(int scorePart, int page)>& visit)
{
    ScoreContext* context = m_pScore->GetContext();
    for (int part = 0; part < GetScorePartCount(context); ++part) {
        ResetCursor(context, cursor);
        if (SelectScorePart(context, cursor, part) == 0)
            continue;
        const int pages = GetPageCount(context, cursor);
        for (int page = 0; page < pages; ++page) {
            // The cursor is reset and selected anew for every page, so a visitor that moves it
            // does not upset the walk.
            ResetCursor(context, cursor);
            if (SelectScorePart(context, cursor, part) != 0 && SelectPage(context, cursor, page) != 0)
                visit(part, page);
        }
    }
}

int CEMFDoc::CheckImageAssociations()
{
    if (m_pScore == nullptr)
        return 1;
    const CCursorGuard guard(m_pScore.get(), kWorkCursor, true);
    ScoreContext* context = m_pScore->GetContext();
    int allFound = 1;
    forEachPage(kWorkCursor, [&](int, int) {
        char* name = GetPageName(context, kWorkCursor);
        // Pages without a name do not count as missing. The walk goes on after a miss, so the
        // remaining pages still get their names mended.
        if (name != nullptr && *name != '\0' && LocateImage(name, sizeof(ScorePage::m_szName)) == 0)
            allFound = 0;
    });
    return allFound;
}

int CEMFDoc::CollectPageImages(std::vector<PageImageItem>& list)
{
    if (m_pScore == nullptr)
        return 0;
    const CCursorGuard guard(m_pScore.get(), kWorkCursor, true);
    ScoreContext* context = m_pScore->GetContext();
    forEachPage(kWorkCursor, [&](int part, int page) {
        PageImageItem item;
        char* name = GetPageName(context, kWorkCursor);
        // LocateImage may rewrite the name in place, so it must run before the name is copied into
        // the item below.
        item.m_bFound = name != nullptr && *name != '\0' && LocateImage(name, sizeof(ScorePage::m_szName)) != 0;
        if (name != nullptr)
            item.m_strName.assign(name, strnlen(name, sizeof(ScorePage::m_szName)));
        item.m_nTag = GetPageTag(context, kWorkCursor);
        if (item.m_bFound && ImgGetPageCount(item.m_strName.c_str(), &item.m_nFilePages) != kImgOk)
            item.m_nFilePages = 0;
        item.m_nScorePart = part;
        item.m_nPage = page;
        list.push_back(std::move(item));
    });
    // The result is the number of score parts, not of items. The items are appended to whatever
    // the list already held.
    return GetScorePartCount(context);
}

int CEMFDoc::GetPageImageBounds(int cursor, CImage& image)
{
    image.Free();
    if (m_pScore == nullptr)
        return 0;
    ScoreContext* context = m_pScore->GetContext();
    const PageFormat* format = GetEffectivePageFormat(context, cursor);
    // The bounds start from the page format and grow to cover the image: a format of 2480 x 3508
    // with an image of 2550 x 3300 gives 2550 x 3508. Without an image file the result is a blank
    // page of the format's size.
    int width = format != nullptr ? format->Width() : 0;
    int height = format != nullptr ? format->Height() : 0;
    CImage page;
    const std::string path = pageImagePath(cursor);
    if (!path.empty()) {
        // Deeper pages load as 1 bit.
        const int number = ImagePageOfTag(GetPageTag(context, cursor));
        // A file that is found but does not load is a failure; it does not fall back to the blank
        // page.
        if (page.Load(path.c_str(), number) != kImgOk || page.GetBits() == nullptr)
            return 0;
        LSize size{};
        page.GetSize(&size);
        width = std::max<int>(width, size.cx);
        height = std::max<int>(height, size.cy);
    }
    if (width <= 0 || height <= 0 || image.Create(width, height, kImageDepthBinary) != kImgOk)
        return 0;
    if (page.GetBits() != nullptr && image.Paste(page, 0, 0) != kImgOk)
        return 0;
    return 1;
}

int CEMFDoc::ApplyPageLayout(PageLayoutRecord& record, int advance, int rotate)
{
    if (m_pPageList == nullptr)
        return kPageLayoutNone;
    CPageList& list = *m_pPageList;
    CPageEntry* entry = list.GetCurrent();
    // With rotate at 0, advance chooses between the next entry and the head of the list. With
    // rotate set, advance is the slope of the turn instead, and an advance of 0 prepares the same
    // page again unturned. Without a current entry a turn is treated as a step.
    if (rotate == 0 || entry == nullptr) {
        // Assigning the defaults clears the whole record and releases its previous image, so the
        // preview pointer is carried across.
        IPagePreview* preview = record.m_pPreview;
        record = DefaultPageLayoutRecord();
        record.m_pPreview = preview;
        if (entry != nullptr)
            entry->FreeImage();
        entry = advance != 0 ? list.GetNext() : list.GetHead();
        if (entry == nullptr)
            return kPageLayoutNone;
        copyPath(record.m_szPath, entry->GetPath());
        if (entry->IsPartMarker())
            return kPageLayoutFileGroup;
    } else if (advance != 0) {
        CImage& image = entry->GetImage();
        // The angle is that of a rise of 1 over a run of advance, with the sign reversed: 10 gives
        // about -5.71 degrees and -10 gives 5.71. The branch excludes 0, so the division is
        // defined.
        if (image.GetBits() != nullptr && image.Rotate(-std::atan(1.0 / advance) * kDegreesPerRadian, false) != kImgOk)
            return kPageLayoutNone;
        // The entry counts pages from 1, the preview from 0.
        if (record.m_pPreview != nullptr && image.GetBits() != nullptr)
            record.m_pPreview->RefreshPage(entry->GetPage() - 1);
    }
    // Pages load as 1-bit images, grey ones at the level kept with their entry.
    CImage& image = entry->GetImage();
    ImageRecord* page = image.Handle()->m_pRecord.get();
    if (image.GetBits() == nullptr || page == nullptr)
        return kPageLayoutNone;
    record.m_nPageNumber = entry->GetPage();

    // The image library's own dots per inch, as its files store them.
    int xDpi = ImageGetXDpi(page);
    int yDpi = ImageGetYDpi(page);
    const auto outside = [](int dpi) { return dpi < kMinPageDpi || dpi > kMaxPageDpi; };
    // The limits themselves pass: 100 and 1200 are accepted, 99 and 1201 are not. One bad axis is
    // enough to ask, and without dialogs or on a refusal the page keeps its values.
    if ((outside(xDpi) || outside(yDpi)) && m_pPageImageDialogs != nullptr &&
        m_pPageImageDialogs->CorrectResolution(record.m_szPath, record.m_nPageNumber, xDpi, yDpi)) {
        // The corrected values go into the list's own page, before the info dialog and the copy
        // below use it.
        ImageSetXDpi(page, xDpi);
        ImageSetYDpi(page, yDpi);
    }
    if (m_pPageImageDialogs != nullptr && m_pPageImageDialogs->WantsImageInfo())
        m_pPageImageDialogs->ShowImageInfo(record.m_szPath, record.m_nPageNumber, image);

    record.m_pImage = libraryCopy(page);
    if (record.m_pImage == nullptr)
        return kPageLayoutNone;
    // The paper size is taken from the page list, not measured from this page, and replaces the
    // page-setup values the record started with.
    record.m_dPaperWidth = list.m_dMaxPageWidth;
    record.m_dPaperHeight = list.m_dMaxPageHeight;
    const PaperWords words = PaperWordsForSize(record.m_dPaperWidth, record.m_dPaperHeight);
    record.m_nPaperType = static_cast<std::int16_t>(words.m_nType);
    record.m_nOrientation = static_cast<std::int16_t>(words.m_nOrientation);
    return kPageLayoutFilled;
}
