/*
 * Holds the open pages in a fixed array and carries out the editor's commands on the current one.
 * A command that changes pixels keeps a copy of the page as undo, works in place or builds a new
 * record and swaps it in, then marks the document modified and tells the listener. Undo and redo
 * are whole-page copies that carry no page number, so moving to the next or previous page and
 * deleting a page discard them. Records are owned by smart pointers, so a raw page pointer must
 * not be used after its slot has been replaced.
 */
#include "image_doc/image_doc.h"

#include "images/image_rotate.h"
#include "images/pixel_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace
{

// A new record holding a copy of `source`, or null.
ImageRecordPtr copyOf(const ImageRecord* source)
{
    // Lets SaveUndo run on an empty document: there is no current page, so no undo copy results.
    if (source == nullptr)
        return nullptr;
    ImageRecordPtr copy = ImageNew();
    if (copy == nullptr || ImageCopy(copy.get(), source) != kImageOk)
        return nullptr;
    return copy;
}

} // namespace

int NormalizeDegrees(int degrees)
{
    // The remainder keeps the sign of `degrees`, so both ends need a check: -270 becomes 90, 540
    // becomes 180, and -180 becomes 180 because the range leaves out its lower end.
    int angle = degrees % 360;
    if (angle <= -180)
        angle += 360;
    else if (angle > 180)
        angle -= 360;
    return angle;
}

CImageDoc::CImageDoc(const ImageEditorChoices& choices)
    : m_nTool(choices.nTool), m_nPenWidth(choices.nPenWidth > 0 ? choices.nPenWidth : 1),
      m_dwPenColour(choices.dwPenColour), m_dwSelectionMode(choices.dwSelectionMode)
{
}

CImageDoc::~CImageDoc() = default;

ImageRecord* CImageDoc::GetCurrentPage() const
{
    return GetPage(m_nCurrent);
}

ImageRecord* CImageDoc::GetPage(int index) const
{
    if (index < 0 || index >= m_nCount)
        return nullptr;
    return m_apPages[static_cast<std::size_t>(index)].get();
}

int CImageDoc::SetCurrentPage(int index)
{
    if (index < 0 || index >= m_nCount)
        return 0;
    m_nCurrent = index;
    return 1;
}

int CImageDoc::AddPage(ImageRecordPtr& image)
{
    if (image == nullptr || m_nCount >= kImageDocMaxPages)
        return 0;
    // The pointer is moved from here on success alone; after a refusal the caller still owns the
    // image.
    m_apPages[static_cast<std::size_t>(m_nCount++)] = std::move(image);
    return 1;
}

int CImageDoc::SetPage(int index, const ImageRecord* image)
{
    // An index equal to the count is let through as an append; anything higher would leave a null
    // gap among the pages.
    if (index < 0 || index > m_nCount || index >= kImageDocMaxPages)
        return 0;
    // The copy is made before the slot is touched, so a failure leaves the old page in place.
    ImageRecordPtr copy = copyOf(image);
    if (copy == nullptr)
        return 0;
    m_apPages[static_cast<std::size_t>(index)] = std::move(copy);
    if (index == m_nCount)
        ++m_nCount;
    return 1;
}

void CImageDoc::ReplaceCurrentPage(ImageRecordPtr image)
{
    if (image == nullptr || m_nCount == 0)
        return;
    m_apPages[static_cast<std::size_t>(m_nCurrent)] = std::move(image);
}

ImageRecordPtr CImageDoc::ExchangeCurrentPage(ImageRecordPtr image)
{
    if (image == nullptr || m_nCount == 0)
        return image;
    // After the swap `image` holds the former page, whose ownership goes to the caller. When the
    // exchange is refused the caller gets its own image back instead.
    std::swap(m_apPages[static_cast<std::size_t>(m_nCurrent)], image);
    return image;
}

void CImageDoc::Clear()
{
    // Resets the slots beyond the count too, which are null already. The tool, file format and
    // modified flag stay as they are, and the listener is not told.
    for (ImageRecordPtr& page : m_apPages)
        page.reset();
    m_pFloating.reset();
    discardUndo();
    m_nCount = 0;
    m_nCurrent = 0;
}

void CImageDoc::SetTool(int tool)
{
    m_nTool = tool;
    NotifyChanged();
}

void CImageDoc::SetSelectionMode(std::uint32_t mode)
{
    m_dwSelectionMode = mode;
    NotifyChanged();
}

ImageEditorChoices CImageDoc::GetChoices() const
{
    return {m_nTool, m_nPenWidth, m_dwPenColour, m_dwSelectionMode};
}

int CImageDoc::SaveUndo()
{
    // Redo goes as well: it holds a state that followed from the page before the coming change.
    discardUndo();
    m_pUndo = copyOf(GetCurrentPage());
    return m_pUndo != nullptr ? 1 : 0;
}

// Undo and Redo change what the file would hold: the document is marked
// modified, so that closing asks before the change is lost.
void CImageDoc::Undo()
{
    if (m_pUndo == nullptr || m_nCount == 0)
        return;
    // The swap leaves the changed page in m_pUndo, and the move makes it the redo copy. With A
    // edited into B, the page is A again, redo holds B and undo is empty; no pixels are copied.
    std::swap(m_apPages[static_cast<std::size_t>(m_nCurrent)], m_pUndo);
    m_pRedo = std::move(m_pUndo);
    m_bModified = true;
    NotifyChanged();
}

void CImageDoc::Redo()
{
    if (m_pRedo == nullptr || m_nCount == 0)
        return;
    // Mirror of Undo: the page that was showing becomes the undo copy, so the two can alternate
    // without end.
    std::swap(m_apPages[static_cast<std::size_t>(m_nCurrent)], m_pRedo);
    m_pUndo = std::move(m_pRedo);
    m_bModified = true;
    NotifyChanged();
}

void CImageDoc::DeletePage()
{
    if (!CanDeletePage())
        return;
    auto first = m_apPages.begin() + m_nCurrent;
    // Shifts the later pages down by one and brings the deleted page to the end, where it is
    // freed. With four pages and page 1 current, the order becomes 0, 2, 3, 1.
    std::rotate(first, first + 1, m_apPages.begin() + m_nCount);
    m_apPages[static_cast<std::size_t>(--m_nCount)].reset();
    // Deleting the last page shows the first one, not the one before it.
    if (m_nCurrent >= m_nCount)
        m_nCurrent = 0;
    discardUndo();
    m_bModified = true;
    NotifyChanged();
}

void CImageDoc::NextPage()
{
    if (HasNextPage())
        movePage(1);
}

void CImageDoc::PreviousPage()
{
    if (HasPreviousPage())
        movePage(-1);
}

void CImageDoc::movePage(int step)
{
    // Told before the index changes, while the old page is still current. A floating selection is
    // kept across the move, and then the call is left out.
    if (m_pFloating == nullptr && m_pListener != nullptr)
        m_pListener->OnLeavingPage();
    m_nCurrent += step;
    discardUndo();
    // Pages that are not 1-bit start with the opaque mode. The field is set directly, since
    // SetSelectionMode would notify a second time.
    if (ImageGetType(GetCurrentPage()) != kImageBinary)
        m_dwSelectionMode = kSelectionOpaque;
    NotifyChanged();
}

int CImageDoc::InvertPage()
{
    ImageRecord* page = GetCurrentPage();
    if (page == nullptr)
        return 0;
    // Must come before ImageInvert, which overwrites the page's own pixels.
    SaveUndo();
    if (ImageInvert(page) != kImageOk)
        return 0;
    m_bModified = true;
    NotifyChanged();
    return 1;
}

int CImageDoc::RotatePage(int degrees, bool expand, bool saveUndo)
{
    ImageRecord* page = GetCurrentPage();
    const int angle = NormalizeDegrees(degrees);
    if (page == nullptr || angle == 0)
        return 0;
    if (saveUndo)
        SaveUndo();
    // Taken before the turn, because ImageRotate changes this record's size.
    const int width = ImageGetWidth(page);
    const int height = ImageGetHeight(page);
    // Both kinds turn into an expanded page; a clipped turn then keeps the
    // centre at the old size, so no ink is lost to shears and the corners
    // the turn uncovers are white.
    if (ImageRotate(page, angle) != kImageOk)
        return 0;
    if (!expand) {
        // Centres the old size within the turned page: a page that grew from 1000 to 1200 pixels
        // in width is cut from column 100.
        const int left = (ImageGetWidth(page) - width) / 2;
        const int top = (ImageGetHeight(page) - height) / 2;
        ImageRecordPtr clipped = ImageCropClamped(page, std::max(left, 0), std::max(top, 0),
                                                  width, height);
        if (clipped == nullptr)
            return 0;
        // Frees the record `page` points to, so it must not be used below.
        ReplaceCurrentPage(std::move(clipped));
    }
    m_bModified = true;
    NotifyChanged();
    return 1;
}

int CImageDoc::DeskewByLine(int x0, int y0, int x1, int y1)
{
    // An upright line would divide by zero in the slope and a level one needs no turn. The
    // listener is told all the same, so the views repaint.
    if (x1 == x0 || y1 == y0) {
        NotifyChanged();
        return 0;
    }
    constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
    const double slope = static_cast<double>(y1 - y0) / static_cast<double>(x1 - x0);
    // With y down, a line from (0, 0) to (100, 10) falls by 5.71 degrees, so a is 354.29 and
    // rounds to 354. RotatePage gets -354, which it normalizes to 6 degrees counter-clockwise,
    // lifting the right end.
    const double a = 360.0 - std::atan(slope) * kDegreesPerRadian;
    const double whole = std::floor(a);
    const int rounded = static_cast<int>(whole) + (a - whole > 0.5 ? 1 : 0);
    SaveUndo();
    // Undo was saved above, so RotatePage is told not to save it again.
    return RotatePage(-rounded, false, false);
}

bool CImageDoc::CanThreshold() const
{
    const ImageRecord* page = GetCurrentPage();
    return page != nullptr && ImageGetType(page) != kImageBinary;
}

int CImageDoc::ThresholdPage(int level)
{
    if (!CanThreshold())
        return 0;
    ImageRecordPtr binary = ImageNew();
    // The result goes into a new record, and undo is saved only once that has worked; a failure
    // leaves the page and the earlier undo step alone.
    if (binary == nullptr || ImageThreshold(binary.get(), GetCurrentPage(), level) != kImageOk)
        return 0;
    SaveUndo();
    ReplaceCurrentPage(std::move(binary));
    m_bModified = true;
    NotifyChanged();
    return 1;
}

int CImageDoc::LiftSelection(int left, int top, int right, int bottom)
{
    const ImageRecord* page = GetCurrentPage();
    if (page == nullptr || right <= left || bottom <= top)
        return 0;
    // Cut before SaveUndo, so that a failed lift does not cost the existing undo step. The page
    // itself keeps its pixels.
    ImageRecordPtr lifted = ImageCropClamped(page, left, top, right - left, bottom - top);
    if (lifted == nullptr)
        return 0;
    SaveUndo();
    m_pFloating = std::move(lifted);
    m_bModified = true;
    NotifyChanged();
    return 1;
}

void CImageDoc::SetFloatingSelection(ImageRecordPtr selection)
{
    m_pFloating = std::move(selection);
}

int CImageDoc::DropSelection()
{
    if (m_pFloating == nullptr)
        return 0;
    m_pFloating.reset();
    NotifyChanged();
    return 1;
}

int CImageDoc::CropPage(int left, int top, int right, int bottom, bool saveUndo)
{
    if (GetCurrentPage() == nullptr)
        return 0;
    // A floating selection is moved out and so stops floating. CopySelection is reached only when
    // none floats, so there it cuts from the page.
    ImageRecordPtr kept = m_pFloating != nullptr ? std::move(m_pFloating)
                                                 : CopySelection(left, top, right, bottom);
    if (kept == nullptr)
        return 0;
    if (saveUndo)
        SaveUndo();
    ReplaceCurrentPage(std::move(kept));
    m_bModified = true;
    NotifyChanged();
    return 1;
}

ImageRecordPtr CImageDoc::CopySelection(int left, int top, int right, int bottom) const
{
    if (m_pFloating != nullptr)
        return copyOf(m_pFloating.get());
    const ImageRecord* page = GetCurrentPage();
    if (page == nullptr || right <= left || bottom <= top)
        return nullptr;
    // The size is measured from the clamped corner, so the right and bottom edges stay put: left
    // -10 and right 50 give 50 columns from 0, not 60.
    return ImageCropClamped(page, std::max(left, 0), std::max(top, 0), right - std::max(left, 0),
                            bottom - std::max(top, 0));
}

void CImageDoc::NotifyChanged()
{
    if (m_pListener != nullptr)
        m_pListener->OnImageDocChanged();
}

void CImageDoc::discardUndo()
{
    m_pUndo.reset();
    m_pRedo.reset();
}
