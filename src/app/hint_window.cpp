/*
 * Shows a picture of a keyboard whose drawn keys can be clicked, in a modeless window with a "do
 * not show again" box. CKeyRegionCtrl turns mouse events into a command number, which passes
 * through the dialog's virtual OnNotify to CHintWnd and on to the score's key routing. Keys typed
 * on the real keyboard take the same route through the event filter. OpenStepTimeKeyboard creates
 * and places the window, and CloseStepTimeKeyboard reads the check box before destroying it.
 */
#include "hint_window.h"

#include "app_bitmaps.h"
#include "app_flags.h"
#include "key_route.h"
#include "main_window.h"
#include "platform/string_table.h"
#include "step_time_keys.h"
#include "window_rect.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace
{

constexpr int IDS_STEPTIME_TITLE = 146;   // "Step Time Recording Keyboard"
constexpr int IDS_DONT_SHOW_WINDOW = 145; // "Do not display this window in the future"

// A two-pixel bevel: `light` along the left and top edges, `dark` along the
// right and bottom ones, the outer line on the region's edge.
void drawBevel(QPainter& painter, const QRect& r, const QColor& light, const QColor& dark)
{
    // The second pass lies one pixel further in. Dark is drawn after light, so it owns the
    // top-right and bottom-left corners where the lines meet.
    for (int i = 0; i < 2; ++i) {
        const int left = r.left() + i;
        const int top = r.top() + i;
        const int right = r.right() - i;
        const int bottom = r.bottom() - i;
        painter.setPen(light);
        painter.drawLine(left, top, right, top);
        painter.drawLine(left, top, left, bottom);
        painter.setPen(dark);
        painter.drawLine(left, bottom, right, bottom);
        painter.drawLine(right, top, right, bottom);
    }
}

// A region's right and bottom lie just outside it, while QRect's corners are inclusive, hence the
// minus one. Left 10 and right 30 give columns 10 to 29, the same ones HitTest accepts.
QRect regionRect(const KeyRegion& region)
{
    return QRect(QPoint(region.left, region.top), QPoint(region.right - 1, region.bottom - 1));
}

} // namespace

CKeyRegionCtrl::CKeyRegionCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keyPicture"));
    // Without tracking, moves arrive only while a button is down and the hover bevel would never
    // appear.
    setMouseTracking(true);
}

void CKeyRegionCtrl::AddRegion(int left, int top, int right, int bottom, int commandId)
{
    m_aRegions.push_back({left, top, right, bottom, commandId});
}

// A bitmap that fails to load leaves a width and height of zero, which OpenStepTimeKeyboard tests.
bool CKeyRegionCtrl::LoadBitmap(int bitmapId)
{
    m_bitmap = LoadBitmapResource(bitmapId);
    m_nWidth = m_bitmap.width();
    m_nHeight = m_bitmap.height();
    update();
    return !m_bitmap.isNull();
}

// Gives the index of the region, not its command. Where regions overlap, the one added first wins;
// -1 means no key.
int CKeyRegionCtrl::HitTest(QPoint point) const
{
    for (std::size_t i = 0; i < m_aRegions.size(); ++i) {
        const KeyRegion& r = m_aRegions[i];
        if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top &&
            point.y() < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void CKeyRegionCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = HitTest(event->position().toPoint());
    if (hit < 0 || hit == m_nPressed)
        return;
    m_nPressed = hit;
    m_bPressedLook = true;
    update();
}

// Qt delivers the second press of a quick pair as a double click; passing it on keeps fast
// repeated clicks on a key from being lost.
void CKeyRegionCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void CKeyRegionCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int hit = HitTest(event->position().toPoint());
    if (event->buttons() & Qt::LeftButton) {
        // Dragging off a pressed key releases its look; back on, it is
        // pressed again.
        if (m_nPressed < 0)
            return;
        const bool look = hit == m_nPressed;
        if (look != m_bPressedLook) {
            m_bPressedLook = look;
            update();
        }
        return;
    }
    if (hit != m_nHover) {
        m_nHover = hit;
        update();
    }
}

void CKeyRegionCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = HitTest(event->position().toPoint());
    // The pressed key is copied because the state is cleared before the notification, which comes
    // last. A release counts only over the key that was pressed, so dragging off cancels the
    // click.
    const int pressed = m_nPressed;
    m_nHover = hit;
    if (pressed >= 0) {
        m_nPressed = -1;
        m_bPressedLook = false;
        update();
    }
    if (pressed >= 0 && hit == pressed && m_fnNotify)
        m_fnNotify(m_aRegions[static_cast<std::size_t>(pressed)].commandId);
}

void CKeyRegionCtrl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_nHover >= 0) {
        m_nHover = -1;
        update();
    }
}

void CKeyRegionCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
    const QColor white(255, 255, 255);
    const QColor grey(128, 128, 128);
    if (m_nPressed >= 0 && m_bPressedLook) {
        const QRect r = regionRect(m_aRegions[static_cast<std::size_t>(m_nPressed)]);
        // The key's face moves one pixel right and down.
        painter.drawPixmap(r.left() + 1, r.top() + 1, m_bitmap, r.left(), r.top(), r.width() - 1,
                           r.height() - 1);
        drawBevel(painter, r, grey, white);
    }
    // The raised bevel skips the pressed key, whose sunken one would otherwise be painted over.
    if (m_nHover >= 0 && m_nHover != m_nPressed)
        drawBevel(painter, regionRect(m_aRegions[static_cast<std::size_t>(m_nHover)]), white, grey);
}

CBitmapHintDlg::CBitmapHintDlg(QWidget* parent)
    : QDialog(parent), m_pCheck(new QCheckBox(this)), m_pPicture(new CKeyRegionCtrl(this)),
      m_pClose(new QPushButton(this))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    m_pCheck->setObjectName(QStringLiteral("check"));
    m_pClose->setObjectName(QStringLiteral("close"));
    m_pClose->setText(QStringLiteral("&Close"));
    // An auto-default button would be pressed by Enter anywhere in the dialog.
    m_pClose->setAutoDefault(false);
    connect(m_pClose, &QPushButton::clicked, this, &CBitmapHintDlg::reject);
    // The call goes through the virtual OnNotify when a key is clicked, so a derived window's
    // override receives it.
    m_pPicture->SetNotify([this](int commandId) { OnNotify(commandId); });
    // A key event goes first to the widget with the focus, so each child needs the filter as well
    // as the dialog.
    for (QWidget* child : {static_cast<QWidget*>(m_pCheck), static_cast<QWidget*>(m_pPicture),
                           static_cast<QWidget*>(m_pClose)})
        child->installEventFilter(this);
    installEventFilter(this);

    // The layout of a window 209 x 127 dialog units: the picture at the top,
    // the check box at the bottom left, Close at the bottom right.
    const QFontMetrics fm(font());
    // A horizontal unit is a quarter of the average character width, a vertical one an eighth of
    // the font height. With characters 6 pixels wide, 209 units become 313 pixels.
    const auto dx = [&](int units) { return units * fm.averageCharWidth() / 4; };
    const auto dy = [&](int units) { return units * fm.height() / 8; };
    resize(dx(209), dy(127));
    m_pPicture->setGeometry(dx(7), dy(7), dx(195), dy(92));
    m_pCheck->setGeometry(dx(7), dy(106), dx(140), dy(14));
    m_pClose->setGeometry(dx(152), dy(106), dx(50), dy(14));
}

CBitmapHintDlg::~CBitmapHintDlg() = default;

// The texts and bitmap are checked before anything changes, so a false return leaves the window as
// it was.
bool CBitmapHintDlg::Create(int titleId, int checkTextId, int bitmapId, bool show)
{
    if (!platform::HasString(titleId) || !platform::HasString(checkTextId) ||
        LoadBitmapResource(bitmapId).isNull())
        return false;
    setWindowTitle(QString::fromUtf8(platform::LoadString(titleId)));
    m_pCheck->setText(QString::fromUtf8(platform::LoadString(checkTextId)));
    m_pCheck->setChecked(m_nCheck != 0);
    m_pPicture->LoadBitmap(bitmapId);

    // Fit the picture to the bitmap and move the rest along.
    const QRect old = m_pPicture->geometry();
    // Either difference may be negative. A bitmap 40 pixels wider than the planned picture moves
    // Close right by 40 and widens both the check box and the window by 40.
    const int dx = m_pPicture->BitmapWidth() - old.width();
    const int dy = m_pPicture->BitmapHeight() - old.height();
    m_pPicture->resize(m_pPicture->BitmapWidth(), m_pPicture->BitmapHeight());
    m_pClose->move(m_pClose->pos() + QPoint(dx, dy));
    m_pCheck->setGeometry(m_pCheck->geometry().adjusted(0, dy, dx, dy));
    // A check-box text longer than its place pushes Close and the window's
    // right edge out, so that it is never cut.
    const int gap = m_pClose->x() - m_pCheck->geometry().right();
    // A text needing 260 pixels in a box of 240 gives 20 more; one that fits gives 0.
    const int more = std::max(0, m_pCheck->sizeHint().width() - m_pCheck->width());
    m_pCheck->resize(m_pCheck->width() + more, m_pCheck->height());
    m_pClose->move(m_pCheck->geometry().right() + gap, m_pClose->y());
    setFixedSize(width() + dx + more, height() + dy);
    if (show)
        this->show();
    return true;
}

// Also stores the state in m_nCheck, from which Create sets the box.
int CBitmapHintDlg::CheckState()
{
    m_nCheck = m_pCheck->isChecked() ? 1 : 0;
    return m_nCheck;
}

void CBitmapHintDlg::OnNotify(int) {}

// Close, Escape and the title bar's button all end here. The window is only hidden, so its owner
// can still read the check box before destroying it.
void CBitmapHintDlg::reject()
{
    CheckState();
    hide();
}

bool CBitmapHintDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Every key typed in the window is offered to the application's routing
    // first, so the number pad works here as in the score.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        RoutedKey routed;
        routed.kind =
            event->type() == QEvent::KeyPress ? RoutedKey::Kind::KeyDown : RoutedKey::Kind::KeyUp;
        routed.key = key->key();
        routed.modifiers = static_cast<int>(key->modifiers().toInt());
        // Returning true consumes the key, so the focused button or check box does not act on it
        // too.
        if (RouteKeyToScore(routed))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

CHintWnd::CHintWnd(QWidget* parent) : CBitmapHintDlg(parent)
{
    // The window is created hidden, so that OpenStepTimeKeyboard can place it before it is seen.
    for (const StepTimeKey& key : kStepTimeKeys)
        KeyPicture()->AddRegion(key.left, key.top, key.right, key.bottom, key.commandId);
    Create(IDS_STEPTIME_TITLE, IDS_DONT_SHOW_WINDOW, IDB_STEPTIME_KEYBOARD, false);
}

void CHintWnd::OnNotify(int commandId)
{
    if (commandId < ID_STEPKEY_FIRST || commandId > ID_STEPKEY_LAST)
        return;
    RoutedKey routed;
    routed.kind = RoutedKey::Kind::Command;
    routed.command = commandId;
    RouteKeyToScore(routed);
}

// Returns null when the flag is off or the picture is not there. Otherwise the caller owns the
// window, and hands it to CloseStepTimeKeyboard.
std::unique_ptr<CHintWnd> OpenStepTimeKeyboard(QWidget* console)
{
    if (!TestAppFlag(kAppFlagShowStepTimeKeyboard))
        return nullptr;
    auto window = std::make_unique<CHintWnd>(GetMainWindow());
    if (window->KeyPicture()->BitmapWidth() == 0)
        return nullptr;
    const QRect work = GetDesktopWorkArea();
    const QSize size = window->size();
    QPoint at;
    if (console != nullptr) {
        // topRight is the frame's last column, so one more pixel puts the window directly beside
        // the console.
        at = console->frameGeometry().topRight() + QPoint(1, 0);
    } else if (QWidget* main = GetMainWindow(); main != nullptr) {
        at = main->mapToGlobal(QPoint(main->width(), main->height())) -
             QPoint(size.width(), size.height());
    } else {
        // bottomRight is inclusive: with a last column of 1919 and a width of 400, the window
        // starts at 1520.
        at = work.bottomRight() - QPoint(size.width() - 1, size.height() - 1);
    }
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires.
    // A window larger than the work area therefore sits at its left or top edge.
    at.setX(
        std::clamp(at.x(), work.left(), std::max(work.left(), work.right() + 1 - size.width())));
    at.setY(
        std::clamp(at.y(), work.top(), std::max(work.top(), work.bottom() + 1 - size.height())));
    window->move(at);
    window->show();
    return window;
}

void CloseStepTimeKeyboard(std::unique_ptr<CHintWnd>& window)
{
    if (!window)
        return;
    // Read before the window is destroyed. A ticked box clears the flag, and OpenStepTimeKeyboard
    // then returns null while it stays off.
    if (window->CheckState() != 0)
        SetAppFlag(kAppFlagShowStepTimeKeyboard, false);
    window.reset();
}
