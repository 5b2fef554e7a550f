// CImageView: the edit commands on the selection, printing and PDF.
#include "image_doc/image_view.h"
#include "image_doc/image_doc_strings.h"

#include "app/app.h"
#include "app/user_dialogs.h"
#include "image_doc/image_document.h"
#include "image_doc/image_print.h"
#include "image_doc/image_wait.h"
#include "image_doc/page_picture.h"
#include "platform/message_box.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

namespace
{

// The clipboard is touched only when PagePicture gives a picture, so a piece that can't be turned
// into one leaves the earlier clipboard contents in place. The piece is only borrowed: callers
// keep it alive for the length of the call.
void putOnClipboard(const ImageRecord* piece)
{
    const QImage picture = PagePicture(piece);
    if (!picture.isNull())
        QGuiApplication::clipboard()->setImage(picture);
}

} // namespace

void CImageView::onCopy()
{
    if (m_Tracker.IsTracking())
        m_Tracker.EndTrack(true);
    const LRect r = imageRect(m_Tracker.Rect());
    const CImageWait wait;
    const ImageRecordPtr piece = model()->CopySelection(r.left, r.top, r.right, r.bottom);
    putOnClipboard(piece.get());
}

// A floating piece is simply discarded, after the optional copy, and the page under it stays as it
// is. A plain rectangle is painted white on the page instead, with an undo step saved first.
void CImageView::onCut(bool toClipboard)
{
    CImageDoc* doc = model();
    if (m_Tracker.IsTracking())
        m_Tracker.EndTrack(true);
    const CImageWait wait;
    if (doc->GetFloatingSelection() != nullptr) {
        // Has to come before DropSelection, as the document holds the floating piece.
        if (toClipboard)
            putOnClipboard(doc->GetFloatingSelection());
        m_Tracker.SetRect({});
        m_SelectionBitmap = QImage();
        doc->SetModified(true);
        doc->DropSelection();
        return;
    }
    doc->SaveUndo();
    if (toClipboard) {
        const LRect r = imageRect(m_Tracker.Rect());
        const ImageRecordPtr piece = doc->CopySelection(r.left, r.top, r.right, r.bottom);
        putOnClipboard(piece.get());
    }
    // Read before the rectangle is emptied, since innerImageRect works from the tracker. The copy
    // above likewise has to precede fillWhite, or it would pick up white.
    const LRect inner = innerImageRect();
    m_Tracker.SetRect({});
    fillWhite(inner);
}

void CImageView::onCrop()
{
    // Taken by value first, because the next line empties the tracker's rectangle.
    const LRect r = imageRect(m_Tracker.Rect());
    m_Tracker.SetRect({});
    m_SelectionBitmap = QImage();
    const CImageWait wait;
    model()->CropPage(r.left, r.top, r.right, r.bottom, true);
}

void CImageView::onPaste()
{
    CImageDoc* doc = model();
    const QImage picture = QGuiApplication::clipboard()->image();
    if (doc == nullptr || doc->GetCurrentPage() == nullptr || picture.isNull())
        return;
    const CImageWait wait;
    ImageRecordPtr piece = PieceForPage(picture, doc->GetCurrentPage());
    if (piece == nullptr)
        return;
    doc->SaveUndo();
    // At the top-left corner of what is in sight, its outline around it.
    const int x = m_pArea->horizontalScrollBar()->value();
    const int y = m_pArea->verticalScrollBar()->value();
    // The outline lies one pixel outside the piece. With the scroll bars at 200 and 300 and a
    // piece of 50 x 40 at 100 %, the rectangle is 199, 299, 251, 341. It is set before the piece
    // is handed over, because a floating selection without a rectangle is discarded by rebuild.
    m_Tracker.SetRect({x - 1, y - 1, x + toZoomed(ImageGetWidth(piece.get())) + 1,
                       y + toZoomed(ImageGetHeight(piece.get())) + 1});
    // Moves of the piece are shown as a distance from here, so that a fresh paste starts at zero.
    m_ptLiftOrigin = {x - 1, y - 1};
    doc->SetFloatingSelection(std::move(piece));
    doc->SetModified(true);
    // Only the selection tool's mouse handling moves or drops a floating piece.
    doc->SetTool(kImageToolSelection);
}

void CImageView::onEscape()
{
    if (m_Tracker.IsTracking())
        m_Tracker.EndTrack(false);
    m_Tracker.SetRect({});
    // The stroke so far exists only here and on the view's bitmap; the page gets it in
    // brushRelease, so nothing has to be undone on the page.
    m_aStroke.clear();
    m_bSelectionThresholded = false;
    m_bLineShown = false;
    rebuild(); // a floating selection without its rectangle goes
}

void CImageView::onPrint()
{
    const CImageDoc* doc = model();
    if (doc == nullptr || doc->GetPageCount() == 0)
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, doc->GetPageCount());
    dialog.setFromTo(1, doc->GetPageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog counts pages from 1, the document from 0: pages 2 to 4 become 1 to 3. The limits
    // keep the range inside the document, and any other choice than a range or the current page
    // prints it all.
    int first = 0;
    int last = doc->GetPageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::max(0, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = doc->GetCurrentIndex();
    }
    const CImageWait wait;
    PaintPagesFitted(printer, *doc, first, last);
}

void CImageView::onSaveAsPdf()
{
    const CImageDoc* doc = model();
    CApp* app = GetApp();
    if (doc == nullptr || doc->GetPageCount() == 0 || app == nullptr)
        return;
    FileDialogRequest request;
    request.bSave = true;
    request.filters = {{"PDF Files", "*.pdf"}};
    request.defaultExtension = "pdf";
    std::string name = m_pDocument->GetTitle();
    // Only the last extension goes: "a.b.tif" suggests "a.b.pdf". A name whose only dot comes
    // first, such as ".tif", is kept whole and becomes ".tif.pdf".
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    request.fileName = name + ".pdf";
    const std::optional<FileDialogAnswer> answer = app->Dialogs().ChooseFiles(request);
    if (!answer || answer->files.empty())
        return;
    const CImageWait wait;
    std::string error;
    if (!WriteImagePdf(*doc, answer->files.front(), &error)) {
        platform::Message message;
        message.textId = IDS_PDF_NOT_WRITTEN;
        message.captionId = IDS_IMAGE_CAPTION;
        message.icon = platform::MsgIcon::Error;
        message.args = {answer->files.front(), error};
        platform::ShowMessage(message);
    }
}
