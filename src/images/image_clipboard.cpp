/*
 * Crops a handle's image when a rectangle is given, turns the record into a QImage and hands that
 * to the clipboard of the running QGuiApplication.
 */
#include "images/image_clipboard.h"

#include "images/image_qimage.h"
#include "images/pixel_ops.h"

#include <QClipboard>
#include <QGuiApplication>

int ImgCopyToClipboard(HIMAGE handle, const LRect* rect)
{
    const ImageRecord* record = ImgRecord(handle);
    if (record == nullptr || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return kImgFailure;
    ImageRecordPtr part;
    if (rect != nullptr) {
        part = ImageCropClamped(record, rect->left, rect->top, rect->Width(), rect->Height());
        if (part == nullptr)
            return kImgFailure;
        // The part takes over the source's first two palette entries, so a 1-bit crop shows in the
        // same colours.
        ImgCopyBinaryPalette(part.get(), record);
    }
    const QImage image = ImageToDibSection(part != nullptr ? part.get() : record);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (image.isNull() || clipboard == nullptr)
        return kImgFailure;
    clipboard->setImage(image);
    return kImgOk;
}
