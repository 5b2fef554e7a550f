#pragma once
// CImageDoc: the pages of one image file (or of one scan) as the image
// editor holds them: up to 32 pages, each 1-bit or 8-bit grey, the page
// shown, a floating selection over it, one step of undo and redo, the tool
// and pen of the editor, and the file format the pages came in or go out
// as. Core code: no widgets; the views draw it and turn gestures into these
// calls, and learn of changes through the listener.
//
// Invariant: m_apPages[0 .. m_nCount - 1] are non-null, the rest null, and
// 0 <= m_nCurrent < m_nCount whenever m_nCount > 0.
#include "images/image_record.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The most pages one document holds; a longer file opens with its first 32.
inline constexpr int kImageDocMaxPages = 32;

enum ImageTool : int {
    kImageToolNone = 0,
    kImageToolSelection = 1,
    kImageToolLine = 2,
    kImageToolBrush = 3,
    kImageToolDeskew = 4,
    kImageToolZoom = 5,
};

// How a floating selection meets the page under it.
inline constexpr std::uint32_t kSelectionOpaque = 0x00CC0020;      // copy
inline constexpr std::uint32_t kSelectionTransparent = 0x008800C6; // "and": black shows
// Pen colours as 0x00BBGGRR values.
inline constexpr std::uint32_t kPenBlack = 0x000000;
inline constexpr std::uint32_t kPenWhite = 0xFFFFFF;

// The widths the pen-width list offers, in image pixels.
inline constexpr std::array<int, 11> kPenWidths = {1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 50};

// The editor's choices a document starts with and hands back when it goes
// (the "ImageDocument" settings block).
struct ImageEditorChoices {
    int nTool = kImageToolSelection;
    int nPenWidth = 4;
    std::uint32_t dwPenColour = kPenBlack;
    std::uint32_t dwSelectionMode = kSelectionOpaque;
};

// What the views are told.
class IImageDocListener
{
public:
    virtual ~IImageDocListener() = default;
    // Pages, tool or selection changed: rebuild and repaint.
    virtual void OnImageDocChanged() = 0;
    // Another page is about to be shown while no selection floats: forget
    // the selection rectangle.
    virtual void OnLeavingPage() = 0;
};

class CImageDoc
{
public:
    explicit CImageDoc(const ImageEditorChoices& choices = {});
    ~CImageDoc();
    CImageDoc(const CImageDoc&) = delete;
    CImageDoc& operator=(const CImageDoc&) = delete;

    void SetListener(IImageDocListener* listener) { m_pListener = listener; }

    // Pages.
    ImageRecord* GetCurrentPage() const;
    ImageRecord* GetPage(int index) const;
    int GetPageCount() const { return m_nCount; }
    int GetCurrentIndex() const { return m_nCurrent; }
    // 1 when `index` lies in 0..count - 1 and became current, else 0.
    int SetCurrentPage(int index);
    // Appends `image` as the last page without copying; 0 (the image
    // stays the caller's) when 32 pages exist or it is null.
    int AddPage(ImageRecordPtr& image);
    // Copies `image` into page `index`, or appends the copy for index =
    // count; 0 outside 0..count, at 32, or when the copy fails.
    int SetPage(int index, const ImageRecord* image);
    // Puts `image` in place of the current page (the old one freed).
    void ReplaceCurrentPage(ImageRecordPtr image);
    // Puts `image` in place of the current page and hands back the page it
    // held, undo untouched (a preview shown for a while).
    ImageRecordPtr ExchangeCurrentPage(ImageRecordPtr image);
    // Frees every page and image: an empty document.
    void Clear();

    // Editor state.
    int GetTool() const { return m_nTool; }
    void SetTool(int tool);
    int GetPenWidth() const { return m_nPenWidth; }
    void SetPenWidth(int width) { m_nPenWidth = width > 0 ? width : 1; }
    std::uint32_t GetPenColour() const { return m_dwPenColour; }
    void SetPenColour(std::uint32_t colour) { m_dwPenColour = colour; }
    std::uint32_t GetSelectionMode() const { return m_dwSelectionMode; }
    void SetSelectionMode(std::uint32_t mode);
    ImageEditorChoices GetChoices() const;
    int GetFileFormat() const { return m_nFileFormat; }
    void SetFileFormat(int format) { m_nFileFormat = format; }
    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified) { m_bModified = modified; }

    // Undo: one step of the current page.
    // Frees redo and undo and keeps a copy of the current page as undo; 1
    // when the copy was made.
    int SaveUndo();
    bool CanUndo() const { return m_pUndo != nullptr; }
    bool CanRedo() const { return m_pRedo != nullptr; }
    void Undo();
    void Redo();

    // Page commands.
    bool CanDeletePage() const { return m_nCount > 1; }
    void DeletePage();
    bool HasNextPage() const { return m_nCurrent + 1 < m_nCount; }
    bool HasPreviousPage() const { return m_nCurrent > 0; }
    void NextPage();
    void PreviousPage();
    // Inverts the current page; 1 when done.
    int InvertPage();
    // Turns the current page counter-clockwise by `degrees` as seen on
    // screen (brought into (-180, 180] first): expanded to hold the whole
    // turned page, or clipped to its own size, centred, the uncovered
    // corners white. 0 degrees does nothing. 1 when turned.
    int RotatePage(int degrees, bool expand, bool saveUndo);
    // Turns the page so that the line from (x0, y0) to (x1, y1) (y down)
    // becomes horizontal; nothing for a level or upright line.
    int DeskewByLine(int x0, int y0, int x1, int y1);
    // Whether Convert To B/W applies: a current page that is not 1-bit.
    bool CanThreshold() const;
    // Replaces the grey current page by its 1-bit image at `level` (black
    // below it); 1 when done.
    int ThresholdPage(int level);

    // The floating selection.
    ImageRecord* GetFloatingSelection() const { return m_pFloating.get(); }
    // Saves undo and lifts a copy of the rectangle (image pixels, right and
    // bottom exclusive) as the floating selection; 1 when done.
    int LiftSelection(int left, int top, int right, int bottom);
    // Sets the floating selection (a paste); null drops it.
    void SetFloatingSelection(ImageRecordPtr selection);
    // Frees the floating selection without putting it on the page; 0 when
    // there was none.
    int DropSelection();
    // The current page becomes the floating selection, or a copy of the
    // rectangle when none floats; 1 when done.
    int CropPage(int left, int top, int right, int bottom, bool saveUndo);
    // A copy of the floating selection, or of the rectangle of the page cut
    // at its edges; null for an empty rectangle.
    ImageRecordPtr CopySelection(int left, int top, int right, int bottom) const;

    void NotifyChanged();

private:
    void discardUndo();
    void movePage(int step);

    std::array<ImageRecordPtr, kImageDocMaxPages> m_apPages;
    ImageRecordPtr m_pFloating;
    ImageRecordPtr m_pUndo;
    ImageRecordPtr m_pRedo;
    int m_nCount = 0;
    int m_nCurrent = 0;
    int m_nTool = kImageToolSelection;
    int m_nPenWidth = 4;
    std::uint32_t m_dwPenColour = kPenBlack;
    std::uint32_t m_dwSelectionMode = kSelectionOpaque;
    int m_nFileFormat = 0;
    bool m_bModified = false;
    IImageDocListener* m_pListener = nullptr;
};

// The angle brought into (-180, 180].
int NormalizeDegrees(int degrees);
