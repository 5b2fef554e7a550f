#include "app/emf_splitter.h"

#include "app/app_settings.h"
#include "app/score_midi_seam.h"
#include "midi/playback/controller_view_paint.h"
#include "view/page_view.h"
#include "view/page_images.h"
#include "view/ui/emf_view.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace
{

// Byte 104 of the "VOVView" block: its low four bits are the graphical
// controllers' display mode; in modes 2 and 3 they are drawn over the
// staves of both panes.
constexpr int kControllerByte = 104;
constexpr int kSmallestImageRow = 20;
constexpr int kSplitterGap = 10;
// Each pane is at least this many pixels on both sides.
constexpr int kMinimumPane = 10;

bool controllersOverStaves()
{
    const int mode = g_VovViewBlock.Byte(kControllerByte) & 0x0F;
    return mode == 2 || mode == 3;
}

// The page-image pane edits nothing: it writes the status panes, activates
// as the notation view does (whose window takes playback's notifications)
// and may open Go To's target in a new window.
CEMFViewServices imagePaneServices(const CEMFViewServices& notation)
{
    CEMFViewServices services;
    services.onStatusPane = notation.onStatusPane;
    services.onActivate = notation.onActivate;
    services.canOpenNewView = notation.canOpenNewView;
    services.onOpenNewView = notation.onOpenNewView;
    return services;
}

// The notation view's services with the rows of `splitter` behind its
// Zoom Window commands.
CEMFViewServices withImageRow(CEMFViewServices services, CEMFSplitter& splitter)
{
    services.onShowImageRow = [&splitter](int height) { splitter.OnShowImageRow(height); };
    services.onRemoveImageRow = [&splitter] { splitter.DeleteView(0); };
    return services;
}

} // namespace

int IdealImageRowHeight(int height, int scrollBarHeight)
{
    return std::max((height - scrollBarHeight - kSplitterGap) >> 1, kSmallestImageRow);
}

CEMFSplitter::CEMFSplitter(CEMFDoc& document, std::uint32_t* modeFlags, IScoreMidiLink& link,
                           CEMFViewServices notation, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), m_Document(document), m_pModeFlags(modeFlags),
      m_Link(link),
      m_pNotationView(std::make_unique<CEMFView>(document, modeFlags,
                                                 withImageRow(std::move(notation), *this)))
{
    m_pNotationView->setMinimumSize(kMinimumPane, kMinimumPane);
    m_pControllerPaint = std::make_unique<CControllerViewPaint>(*m_pNotationView, document);
    m_pNotationView->PageView().m_pControllers = m_pControllerPaint.get();
    addWidget(m_pNotationView.get());
    connect(this, &QSplitter::splitterMoved, this, [this] { onSplitterMoved(); });
}

CEMFSplitter::~CEMFSplitter()
{
    m_pNotationView->PageView().m_pControllers = nullptr;
}

CEMFView* CEMFSplitter::GetPane(int row) const
{
    if (m_pImageView == nullptr)
        return row == 0 ? m_pNotationView.get() : nullptr;
    if (row == 0)
        return m_pImageView.get();
    return row == 1 ? m_pNotationView.get() : nullptr;
}

bool CEMFSplitter::CanSplit() const
{
    CScore* score = m_Document.GetScore();
    if (score == nullptr)
        return false;
    CPageImageFiles images(*score, m_Document.m_strFolder);
    if (!images.FindPageImageFile(m_pNotationView->PageView().m_nCursor))
        return false;
    return !m_Link.IsPlaying(m_Document);
}

int CEMFSplitter::SplitRow(int heightAbove)
{
    if (m_pImageView != nullptr || !CanSplit())
        return GetRowCount();
    const bool wasActive = m_pNotationView->hasFocus();
    m_pImageView = std::make_unique<CEMFView>(m_Document, m_pModeFlags,
                                              imagePaneServices(m_pNotationView->Services()));
    m_pImageView->setMinimumSize(kMinimumPane, kMinimumPane);
    m_pImageView->SetImagePane(true, m_Document.m_strFolder);
    m_pImageView->PageView().m_nCursor = m_pNotationView->PageView().m_nCursor;
    insertWidget(0, m_pImageView.get());
    const int total = std::max(height() - handleWidth(), 2 * kMinimumPane);
    const int above = std::clamp(heightAbove, kMinimumPane, total - kMinimumPane);
    setSizes({above, total - above});
    wirePanes();
    m_pImageView->show();
    m_pImageView->OnUpdate(kHintRedrawAll);
    if (wasActive)
        m_pNotationView->setFocus();
    return GetRowCount();
}

void CEMFSplitter::DeleteView(int row)
{
    if (m_pImageView == nullptr || row < 0 || row > 1)
        return;
    // Whichever row goes, the notation view keeps its zoom, scroll and
    // selection: it is the image view that is destroyed.
    m_pImageView.reset();
    wirePanes();
}

void CEMFSplitter::OnShowImageRow(int height)
{
    if (GetRowCount() < 2)
        SplitRow(height);
}

void CEMFSplitter::FitRows(int height)
{
    if (m_pImageView == nullptr)
        return;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int above = IdealImageRowHeight(height, scrollBar);
    setSizes({above, std::max(height - handleWidth() - above, 0)});
}

void CEMFSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    FitRows(height());
}

void CEMFSplitter::wirePanes()
{
    m_pNotationView->m_pOtherPane = m_pImageView.get();
    if (m_pImageView != nullptr)
        m_pImageView->m_pOtherPane = m_pNotationView.get();
    if (controllersOverStaves() && m_Document.GetScore() != nullptr)
        m_Document.GetScore()->RefreshControllers(true);
    if (m_onPanesChanged)
        m_onPanesChanged(*m_pNotationView);
}

void CEMFSplitter::onSplitterMoved()
{
    if (m_pImageView == nullptr)
        return;
    const QList<int> rows = sizes();
    const auto empty = std::find(rows.begin(), rows.end(), 0);
    if (empty == rows.end())
        return;
    // The drag that emptied the row is still being delivered to the
    // splitter's handle: the row goes once it is over.
    const int row = static_cast<int>(empty - rows.begin());
    QTimer::singleShot(0, this, [splitter = QPointer<CEMFSplitter>(this), row] {
        if (splitter != nullptr)
            splitter->DeleteView(row);
    });
}
