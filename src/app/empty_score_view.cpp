/*
 * Paints a blank page centred on a grey desk, and on the first paint only hands the document to
 * ReportFirstPaint.
 */
#include "app/empty_score_view.h"

#include "app/document.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{

// A page of the A4 proportion, as the score view will show at a small zoom.
constexpr double kPageAspect = 297.0 / 210.0;
constexpr int kDeskMargin = 16;

} // namespace

CEmptyScoreView::CEmptyScoreView(CDocument& document) : CView(document)
{
    // paintEvent fills the whole rectangle itself, so no background is needed beneath it.
    setAutoFillBackground(false);
    setMinimumSize(120, 120);
}

void CEmptyScoreView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(160, 160, 160));
    const int height = std::max(0, this->height() - 2 * kDeskMargin);
    // The tighter side decides: a 400 by 300 view leaves 268 pixels of height, so the page is 189
    // wide and 267 high.
    const int width = std::min(this->width() - 2 * kDeskMargin,
                               static_cast<int>(height / kPageAspect));
    const QRect page((this->width() - width) / 2, kDeskMargin, width,
                     static_cast<int>(width * kPageAspect));
    painter.fillRect(page.translated(3, 3), QColor(110, 110, 110));
    painter.fillRect(page, Qt::white);
    painter.end();
    if (!m_bPainted) {
        m_bPainted = true;
        ReportFirstPaint(GetDocument());
    }
}

void ReportFirstPaint(const CDocument* document)
{
    if (std::getenv("ORVANTA_REPORT_FIRST_PAINT") == nullptr)
        return;
    std::printf("first-paint %s\n", document != nullptr ? document->GetTitle().c_str() : "");
    // Output to a pipe is buffered; flushing lets a waiting reader see the line at once.
    std::fflush(stdout);
}
