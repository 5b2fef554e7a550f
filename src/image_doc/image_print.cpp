/*
 * Draws page pictures centred on a paged device; the PDF export uses the same drawing on a
 * temporary file, which takes the target's place only after success.
 */
#include "image_doc/image_print.h"

#include "image_doc/image_doc.h"
#include "image_doc/page_picture.h"
#include "platform/replacement_file.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

bool PaintPagesFitted(QPagedPaintDevice& device, const CImageDoc& doc, int first, int last)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int index = first; index <= last; ++index) {
        const QImage picture = PagePicture(doc.GetPage(index));
        if (picture.isNull())
            continue;
        if (index > first)
            device.newPage();
        const QRect area = painter.viewport();
        // A picture of 1000 by 2000 in an area of 800 by 1000 becomes 500 by 1000, leaving 150 on
        // the left and right.
        const QSize fitted = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.left() + (area.width() - fitted.width()) / 2,
                           area.top() + (area.height() - fitted.height()) / 2, fitted.width(),
                           fitted.height());
        painter.drawImage(target, picture);
    }
    return painter.end();
}

bool WriteImagePdf(const CImageDoc& doc, const std::string& path, std::string* error)
{
    platform::CReplacementFile file(path);
    if (!file.Create(error))
        return false;
    {
        // The writer lives in its own block so that it has finished with the temporary file before
        // Commit puts that file in place.
        QPdfWriter writer(QString::fromStdString(file.TempPath()));
        writer.setCreator(QStringLiteral("Orvanta"));
        if (const ImageRecord* page = doc.GetPage(0); page != nullptr) {
            // The first page's resolution serves the whole PDF; without a positive value the
            // writer keeps its default.
            const int dpi = ImageGetXDpi(page);
            if (dpi > 0)
                writer.setResolution(dpi);
        }
        if (doc.GetPageCount() == 0 ||
            !PaintPagesFitted(writer, doc, 0, doc.GetPageCount() - 1)) {
            *error = "the pages could not be drawn";
            return false;
        }
    }
    return file.Commit(error);
}
