#pragma once
// CThumbnailCtrl: a reduced picture of a page image, centred in the control
// on the button-face colour. A 1-bit page is reduced to greys of its own
// (thumbnail_reduction.h); a page of another depth is stretched. The
// control also finds the rectangle of a kept page's content (the Scan
// dialog's automatic cropping), paints its picture inverted while asked,
// and draws a frame over it (the Scan dialog's crop frame).

#include "images/image_handle.h"
#include "images/image_record.h"
#include "images/thumbnail_reduction.h"
#include "platform/rect.h"

#include <QImage>
#include <QWidget>
#include <string>
#include <string_view>

class CImage;
class QMouseEvent;

class CThumbnailCtrl : public QWidget
{
public:
    explicit CThumbnailCtrl(QWidget* parent = nullptr);

    // Shows the page of an image object (handle sense: a clear bit of a
    // 1-bit page is black; a page of another depth is stretched); with
    // `keepCopy` the control keeps its own copy for ContentRect. An image
    // without a page clears the control. True when a thumbnail was built.
    bool SetImage(const CImage& image, bool keepCopy);
    // The same for the page of a handle; a null handle clears the control.
    bool ShowImageHandle(const ImageHandle* holder, bool keepCopy);
    // Shows a bare page record of any depth (library sense: a set bit of a
    // 1-bit page is black). A null record keeps the thumbnail there is and
    // gives false; a record without pixels clears the control.
    bool ShowRecord(const ImageRecord* record);
    // The thumbnail of a bare record in place of the one there is; false
    // (and an empty control) when none could be built: no record, no
    // pixels, or an empty page or client.
    bool BuildFromRecord(const ImageRecord* record);
    // Shows page `page` (from 1) of an image file; an empty path clears the
    // control. True when a thumbnail was built.
    bool LoadPage(const std::string& path, int page);
    // The content of the kept copy in thumbnail pixels; empty without one.
    LRect ContentRect() const;

    // A text shown in the middle of the control while it holds no picture.
    void SetText(std::string_view text);
    std::string Text() const { return m_strText.toStdString(); }

    // The picture inverted on the screen (the page itself is not touched).
    void SetInverted(bool inverted);
    bool IsInverted() const { return m_bInverted; }
    // A frame drawn over the picture, in thumbnail pixels; empty for none.
    void SetFrame(const LRect& frame);
    const LRect& Frame() const { return m_rcFrame; }

    // The frame may be drawn and reshaped with the mouse: pressed on an
    // edge or a corner (within the hit tolerance) the press drags it,
    // elsewhere it starts a new frame; the cursor shows which edges move.
    void SetFrameEditing(bool editing) { m_bFrameEditing = editing; }
    // The edges of the frame at a point of the picture: 1 left, 2 top,
    // 4 right, 8 bottom, a corner their sum; 0 for none.
    int HitFrame(SPoint point) const;

    bool HasThumbnail() const { return !m_Thumbnail.isNull(); }
    // Page pixels per thumbnail pixel along each axis.
    int Factor() const { return m_Reduction.m_nFactor; }
    // Where the picture lies in the control: centred at the present size.
    QRect ThumbnailRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Shows `record` (handle sense), kept for ContentRect with `keepCopy`.
    bool showHandleSense(const ImageRecord* record, bool keepCopy);
    bool build(const ImageRecord* record, bool setBitsBlack);
    // The mouse position in picture pixels, kept within the picture.
    SPoint picturePoint(const QMouseEvent& event) const;
    // The dragged edges moved to the point.
    void dragTo(SPoint point);

    ThumbnailReduction m_Reduction;
    QImage m_Thumbnail;
    ImageRecordPtr m_pCopy;
    QString m_strText;
    bool m_bInverted = false;
    LRect m_rcFrame;
    bool m_bFrameEditing = false;
    // The edges a press is dragging; 0 while no drag runs.
    int m_nDragEdges = 0;
};
