/*
 * Keeps a list of views, a followed point and one flag word, and turns them into repaints of a
 * single shared window. A view enters through AddSource and calls Update, which stores the point
 * and repaints at once; paintEvent then hands the drawing to FirstSource and falls back to plain
 * grey. Menu choices go through SetOption, which edits the flag word by table row and calls Update
 * itself. The constructor reads the rectangle and flags from the settings and the destructor
 * writes them back.
 */
#include "view/ui/zoom_wnd.h"

#include "platform/painter_dc.h"
#include "platform/settings_store.h"
#include "platform/string_table.h"
#include "store/score_access.h"
#include "view/ui/emf_view.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <utility>

namespace
{

constexpr std::uint32_t kBits0To7 = 0xFF;
constexpr std::uint32_t kBits8To15 = 0xFF00;
constexpr std::uint32_t kBits16To23 = 0xFF0000;
// The window's own grey, where no source paints.
const QColor kZoomGrey(192, 192, 192);

// The QPointer becomes null by itself when the window is destroyed, for instance along with its
// owner, so Get never returns a dangling pointer and Create can build a new window afterwards.
QPointer<CZoomWnd>& theZoomWindow()
{
    static QPointer<CZoomWnd> window;
    return window;
}

QRect workArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool sameText(const std::string& a, const std::string& b)
{
    // tolower is undefined for negative char values, hence the casts; bytes outside ASCII in a
    // path would otherwise reach it as negatives.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

// Rows that share a clear mask exclude each other, since setting one wipes the whole byte first.
// From the default 0x10104, the 2x row gives 0x10102: the 3x bit goes, the source and follow bits
// stay. The row order is also the order of the context menu.
const std::array<ZoomOptionRow, kZoomOptionRows> kZoomOptions = {{
    {kBits8To15, kZoomShowImage, 289, ID_ZOOM_IMAGE},
    {kBits8To15, kZoomShowScore, 290, ID_ZOOM_SCORE},
    {0, 0, 0, 0},
    {kBits0To7, kZoomMagnifyNormal, 291, ID_ZOOM_NORMAL},
    {kBits0To7, kZoomMagnify2, 292, ID_ZOOM_2X},
    {kBits0To7, kZoomMagnify3, 293, ID_ZOOM_3X},
    {0, 0, 0, 0},
    {kBits16To23, kZoomFollowMouse, 294, 0},
    {kBits16To23, kZoomFollowClick, 295, 0},
    {0, 0, 0, 0},
}};

QRect KeepInsideWorkArea(QRect rect, const QRect& work)
{
    // Right and bottom come first so that left and top win for a rectangle larger than the work
    // area. With work 0..1023 and a width of 1200 at left 0, the first step moves left to -176 and
    // the third brings it back to 0.
    if (rect.right() > work.right())
        rect.moveRight(work.right());
    if (rect.bottom() > work.bottom())
        rect.moveBottom(work.bottom());
    if (rect.left() < work.left())
        rect.moveLeft(work.left());
    if (rect.top() < work.top())
        rect.moveTop(work.top());
    return rect;
}

CZoomWnd::CZoomWnd(QWidget* owner, const QRect& work) : QWidget(owner, Qt::Tool)
{
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QString::fromUtf8(platform::LoadString(IDS_ZOOM_WINDOW_TITLE)));
    // QRect::right() is the last pixel inside, hence the + 1: a work area 1024 wide starting at 0
    // puts the left edge at 1023 + 1 - 256 = 768.
    QRect rect(work.right() + 1 - kDefaultSide, work.top(), kDefaultSide, kDefaultSide);
    platform::SettingRect stored;
    // The stored right and bottom lie one past the last pixel, as the destructor writes them, so 1
    // comes off for QRect. A missing or empty rectangle leaves the default square.
    if (platform::GetSettingRect(IDS_SETTING_ZOOMWNDRECT, stored) && stored.right > stored.left &&
        stored.bottom > stored.top)
        rect = QRect(QPoint(stored.left, stored.top), QPoint(stored.right - 1, stored.bottom - 1));
    setGeometry(KeepInsideWorkArea(rect, work));
    m_dwFlags = static_cast<std::uint32_t>(platform::GetSettingInt(IDS_SETTING_ZOOMWNDFLAGS));
}

CZoomWnd::~CZoomWnd()
{
    const QRect rect = geometry();
    platform::WriteSettingRect(IDS_SETTING_ZOOMWNDRECT,
                               {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
    platform::WriteSettingInt(IDS_SETTING_ZOOMWNDFLAGS, static_cast<int>(m_dwFlags));
}

CZoomWnd* CZoomWnd::Get()
{
    return theZoomWindow();
}

CZoomWnd* CZoomWnd::Create(QWidget* owner)
{
    QPointer<CZoomWnd>& window = theZoomWindow();
    if (window == nullptr)
        window = new CZoomWnd(owner, workArea());
    return window;
}

int CZoomWnd::countSources() const
{
    // Counting stops at the first null slot, so a destroyed view in slot 1 hides those behind it
    // from the count, though FirstSource would still find them.
    int count = 0;
    while (count < kSources && m_apSources[static_cast<std::size_t>(count)] != nullptr)
        ++count;
    return count;
}

int CZoomWnd::AddSource(CEMFView* view)
{
    if (m_apSources[0] != view) {
        // Runs from the back so that each slot is copied before it is overwritten.
        for (std::size_t n = kSources - 1; n > 0; --n)
            m_apSources[n] = m_apSources[n - 1];
        m_apSources[0] = view;
    }
    return countSources();
}

int CZoomWnd::PromoteSource(CEMFView* view)
{
    for (int n = 0; n < kSources; ++n) {
        // A null view would otherwise match an empty slot; it is reported as absent instead.
        if (m_apSources[static_cast<std::size_t>(n)] != view || view == nullptr)
            continue;
        if (n > 0)
            std::swap(m_apSources[0], m_apSources[static_cast<std::size_t>(n)]);
        return n;
    }
    return kSources;
}

int CZoomWnd::RemoveSource(CEMFView* view)
{
    const auto found = std::find(m_apSources.begin(), m_apSources.end(), view);
    // find also matches empty slots when the view is null, hence the test before anything is
    // shifted.
    if (view != nullptr && found != m_apSources.end()) {
        std::move(found + 1, m_apSources.end(), found);
        m_apSources.back() = nullptr;
    }
    return countSources();
}

// A slot whose view has gone reads as null through its QPointer, yet does
// not end the list: only a slot never filled (or emptied by RemoveSource)
// does, and that is the slot past the last source.
CEMFView* CZoomWnd::FirstSource() const
{
    for (const QPointer<CEMFView>& source : m_apSources) {
        if (source != nullptr)
            return source;
    }
    return nullptr;
}

int CZoomWnd::GetMagnification() const
{
    switch (m_dwFlags & kBits0To7) {
    case kZoomMagnify2: return 2;
    case kZoomMagnify3: return 3;
    default: return 1;
    }
}

std::uint32_t CZoomWnd::IsOptionOn(int row) const
{
    if (row < 0 || row >= kZoomOptionRows)
        return 0;
    return m_dwFlags & kZoomOptions[static_cast<std::size_t>(row)].set;
}

int CZoomWnd::FindOptionByCommand(int command)
{
    for (int row = 0; row < kZoomOptionRows; ++row) {
        // Separators and the two follow rows carry command 0, so 0 must not match any row.
        if (command != 0 && kZoomOptions[static_cast<std::size_t>(row)].viewCommand == command)
            return row;
    }
    return -1;
}

int CZoomWnd::SetOption(int row)
{
    if (row < 0 || row >= kZoomOptionRows)
        return -1;
    const ZoomOptionRow& option = kZoomOptions[static_cast<std::size_t>(row)];
    // The source rows clear bits 8..15 and with them kZoomSkipUpdate, so their repaint goes ahead.
    // The other rows leave that flag set, and the Update below then only consumes it.
    m_dwFlags = (m_dwFlags & ~option.clear) | option.set;
    if (isVisible())
        Update(nullptr, false, true);
    return row;
}

bool CZoomWnd::Update(const SPoint* point, bool prepared, bool /*erase*/)
{
    // The skip flag works once: it swallows a single call, even for a hidden window, and leaves
    // the point and the prepared value untouched.
    if ((m_dwFlags & kZoomSkipUpdate) != 0) {
        m_dwFlags &= ~kZoomSkipUpdate;
        return false;
    }
    if (!isVisible())
        return false;
    // Hands the keyboard back to the owner, so that the tool window does not keep it from the
    // score.
    if (hasFocus() && parentWidget() != nullptr)
        parentWidget()->setFocus();
    if (point != nullptr)
        m_ptFollowed = *point;
    m_bPrepared = prepared;
    // Every paint fills the whole window, so there is nothing to erase.
    repaint();
    return true;
}

bool CZoomWnd::SetSource(const std::string& path, int tag)
{
    if (path.empty()) {
        m_strPath.clear();
        m_nTag = 0;
        m_Image.Free();
        return false;
    }
    // False here means that nothing was loaded anew, not that there is no image; GetLoadedImage
    // tells that. Testing the pixels as well makes a failed load be tried again on the next call
    // with the same path and tag.
    if (sameText(path, m_strPath) && tag == m_nTag && m_Image.GetBits() != nullptr)
        return false;
    m_strPath = path;
    m_nTag = tag;
    m_Image.Free();
    return m_Image.Load(path.c_str(), ImagePageOfTag(tag)) == kImgOk &&
           m_Image.GetBits() != nullptr;
}

CImage* CZoomWnd::GetLoadedImage()
{
    return m_Image.GetBits() != nullptr ? &m_Image : nullptr;
}

void CZoomWnd::paintEvent(QPaintEvent* /*event*/)
{
    CEMFView* source = FirstSource();
    if (source != nullptr && source->OnZoomQuery(true) != 0) {
        ++m_nPaintRequests;
        // The dc lives only in this block, so it is gone before the QPainter below opens on the
        // same widget.
        CPainterDC dc(*this);
        if (source->OnZoomPaint(dc, {width(), height()}, m_bPrepared))
            return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), kZoomGrey);
}

// The close box hides the window the way the view's command does (which
// also gives the image pane its room back); without a view it just hides.
void CZoomWnd::closeEvent(QCloseEvent* event)
{
    // Ignoring the event stops Qt from closing the window itself, which leaves the hiding to the
    // branches below.
    event->ignore();
    if (CEMFView* source = FirstSource(); source != nullptr)
        source->OnZoomWindowCommand(ID_ZOOM_WINDOW);
    else
        hide();
}

// Desktops give tool windows no menu of their own: the option rows form
// the window's context menu, checked where one of a row's bits is on.
void CZoomWnd::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    for (int row = 0; row < kZoomOptionRows; ++row) {
        const ZoomOptionRow& option = kZoomOptions[static_cast<std::size_t>(row)];
        if (option.set == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromUtf8(platform::LoadString(option.textId)));
        action->setCheckable(true);
        action->setChecked(IsOptionOn(row) != 0);
        // The row is captured by value because the loop variable is gone by the time an entry is
        // chosen.
        connect(action, &QAction::triggered, this, [this, row] { SetOption(row); });
    }
    menu.exec(event->globalPos());
}
