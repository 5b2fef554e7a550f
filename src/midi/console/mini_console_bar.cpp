/*
 * Runs a small play bar: the buttons act on the current MIDI document and the slider sends it a
 * passing tempo ratio. The constructor makes the child widgets and works out a wide and a narrow
 * layout; CalcDynamicLayout picks one, moves the slider and keeps the choice in m_bWide, from
 * which sizeHint answers. Button states are read from the player after a click or a transport
 * notification, not kept here. Dragging the bottom edge of a floating bar goes through the same
 * layout choice.
 */
#include "midi/console/mini_console_bar.h"

#include "midi/console/bitmap_buttons.h"
#include "midi/console/console_resource_cache.h"
#include "midi/console/mc_scroll_bar.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc.h"
#include "platform/string_table.h"

#include <QMouseEvent>
#include <algorithm>

namespace
{
constexpr int kBackground = 20782;
constexpr int kMiniButtonMask = 232;
constexpr int kButtonWidth = 29;  // pixels
constexpr int kButtonHeight = 21; // pixels
constexpr int kButtonTop = 6;
// Pixels the wide layout is narrower than the background image.
constexpr int kWideTrim = 31;
// Pixels the narrow layout's slider is narrower than the background.
constexpr int kNarrowTrim = 132;
constexpr int kNarrowMinimum = 101;
constexpr int kNarrowHeight = 55;
// Pixels at the bottom of a floating bar that drag its height.
constexpr int kHeightEdge = 4;
constexpr int kSliderCentre = 50;
// The pair's unit: 100 is the tempo as it stands; four more per step off
// the centre.
constexpr int kRatioUnit = 100;
constexpr int kRatioStep = 4;
constexpr std::uint32_t kCmdTempoScale = 0x9D;
// The whole dimension a stretched bar asks for.
constexpr int kStretched = 0x7FFF;

// The id is also the string id of the button's tooltip, and anImages is passed to SetBitmaps in
// order.
struct MiniButton {
    int nId;
    int nLeft;
    std::array<int, 6> anImages;
    int nDisabled;
};
// Entries must stay in id order, because Button() indexes by id - kIdMiniJump: 1173 - 1171 = 2 is
// Play.
constexpr std::array<MiniButton, 4> kButtons{{
    {kIdMiniJump, 5, {20784, 20785, 0, 0, 0, 0}, 234},
    {kIdMiniStop, 36, {135, 20783, 20790, 20791, 0, 0}, 233},
    {kIdMiniPlay, 67, {20786, 20787, 20788, 20789, 143, 142}, 236},
    {kIdMiniRecord, 98, {242, 243, 246, 245, 0, 0}, 247},
}};
} // namespace

CMiniConsoleBar::CMiniConsoleBar(QWidget* parent) : QWidget(parent)
{
    QSize background;
    if (TheConsoleResources().GetBitmap(kBackground, &background) != nullptr) {
        m_nW = background.width();
        m_nH = background.height();
    }
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const MiniButton& place = kButtons[i];
        auto* button = new CStateBitmapButton(this, place.nId);
        button->setGeometry(place.nLeft, kButtonTop, kButtonWidth, kButtonHeight);
        const auto& images = place.anImages;
        button->SetBitmaps(images[0], images[1], images[2], images[3], images[4], images[5]);
        button->SetDisabledBitmaps(place.nDisabled);
        button->SetMask(kMiniButtonMask);
        button->setToolTip(QString::fromUtf8(platform::LoadString(place.nId)));
        button->m_fnClicked = [this](int id) { OnButton(id); };
        // Record's place at x = 98 is also where the wide slider begins, so showing it would make
        // the two overlap.
        button->setVisible(place.nId != kIdMiniRecord);
        m_apButtons[i] = button;
    }
    m_WideSize = QSize(m_nW - kWideTrim, m_nH);
    const int narrow = std::max(kNarrowMinimum, m_nW - kNarrowTrim);
    m_NarrowSize = QSize(narrow, kNarrowHeight);
    // QRect takes inclusive corners, hence the - 1: rows 6 to 25 make the slider 20 pixels high.
    m_rcWideSlider = QRect(QPoint(98, 6), QPoint(m_nW - 34 - 1, 26 - 1));
    const int sliderWidth = m_nW - kNarrowTrim;
    // Both sliders are m_nW - 132 by 20 pixels, so a change of layout moves the slider without
    // resizing it and its travel stays as set.
    m_rcNarrowSlider = QRect((narrow - sliderWidth) / 2, 31, sliderWidth, 20);
    m_pSlider = new CMCScrollBar(this, kIdMiniSlider);
    m_pSlider->setGeometry(m_rcWideSlider);
    m_pSlider->SetBitmaps(217, 218, QRect(4, 0, 78, 20), 216, 220, 238, 235);
    m_pSlider->m_BackgroundColour = palette().color(QPalette::Button);
    m_pSlider->SetRange(0, 100, false);
    m_pSlider->SetPos(kSliderCentre, false);
    m_pSlider->setToolTip(QString::fromUtf8(platform::LoadString(kIdMiniSlider)));
    m_pSlider->m_fnScroll = [this](int code, int position) { OnSliderScroll(code, position); };
    applyTransportState();
    resize(m_WideSize);
    setMinimumSize(m_WideSize);
    // The sizing cursor shows over the bottom edge without a button held.
    setMouseTracking(true);
}

CMiniConsoleBar::~CMiniConsoleBar() = default;

QSize CMiniConsoleBar::sizeHint() const
{
    return m_bWide ? m_WideSize : m_NarrowSize;
}

// An id outside the four buttons gives the nearest end of the row, so the slider's id 1175 would
// give Record.
CStateBitmapButton& CMiniConsoleBar::Button(int id) const
{
    return *m_apButtons[static_cast<std::size_t>(std::clamp(id - kIdMiniJump, 0, 3))];
}

void CMiniConsoleBar::applyTransportState()
{
    const CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    const CMidiPlayer& player = doc->GetPlayer();
    const bool playing = player.IsActive() && !player.IsPaused();
    const bool paused = player.IsActive() && player.IsPaused();
    // Stop shows state 1 while the player is active, paused or not. Play shows 2 when playing, 1
    // when paused and 0 when stopped.
    Button(kIdMiniStop).SetState(playing || paused ? 1 : 0);
    Button(kIdMiniPlay).SetState(playing ? 2 : (paused ? 1 : 0));
    Button(kIdMiniRecord).SetState(0);
}

int CMiniConsoleBar::OnControlsNotify(int /*state*/, int code, int /*argument*/)
{
    if (code == 12)
        applyTransportState();
    return 0;
}

void CMiniConsoleBar::EnableControls(bool enable)
{
    m_bEnabled = enable;
    for (CStateBitmapButton* button : m_apButtons)
        button->setEnabled(enable);
    m_pSlider->setEnabled(enable);
    update();
}

void CMiniConsoleBar::OnButton(int id)
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    switch (id) {
    case kIdMiniJump:
        doc->Rewind();
        break;
    case kIdMiniStop:
        doc->Stop();
        break;
    case kIdMiniPlay:
        if (doc->IsBound())
            doc->OnPlayPauseCommand();
        else
            doc->RealtimePlay();
        break;
    default:
        break;
    }
    // The states are read again after the command, so the buttons follow what the player did
    // rather than what was clicked.
    applyTransportState();
}

// Handles thumb codes and ignores line steps. While the thumb is dragged its position sets the
// ratio; the release, wherever it happens, counts as the centre and sends 100 to 100.
void CMiniConsoleBar::OnSliderScroll(int code, int position)
{
    int d = 0;
    if (code == kScrollThumbTrack)
        d = position;
    else if (code == kScrollThumbPosition)
        d = kSliderCentre;
    else
        return;
    // The slider's own position remembers the last ratio sent, so an unchanged one is not sent
    // again.
    if (d == m_pSlider->GetPos())
        return;
    m_pSlider->SetPos(d, true);
    // Position 75 gives a = 200 and b = 100, position 25 gives a = 100 and b = 200. The extremes
    // reach 300, which fits the 12 bits each number gets below the command byte.
    const int a = d > kSliderCentre ? kRatioUnit + kRatioStep * (d - kSliderCentre) : kRatioUnit;
    const int b = d < kSliderCentre ? kRatioUnit + kRatioStep * (kSliderCentre - d) : kRatioUnit;
    if (CMidDoc* doc = GetCurrentMidiDoc())
        doc->SendTimerMessage(kCmdTempoScale << 24 | static_cast<std::uint32_t>(a & 0xFFF) << 12 |
                                  static_cast<std::uint32_t>(b & 0xFFF),
                              0xFFFFFFFFu);
}

// Docked, a stretch request without the MRU flag chooses the layout by its horizontal flag.
// Floating, the length chooses unless the commit or MRU flag is set: as a height it is wide up to
// the background's height, as a width it is wide from the narrow width on. In the remaining cases
// the present layout stays.
QSize CMiniConsoleBar::CalcDynamicLayout(int length, int mode)
{
    bool wide = m_bWide;
    QSize size;
    if ((mode & (kLayoutHorizontalDock | kLayoutVerticalDock)) != 0) {
        if ((mode & kLayoutStretch) != 0 && (mode & kLayoutMruWidth) == 0) {
            wide = (mode & kLayoutHorizontal) != 0;
            size = wide ? QSize(kStretched, m_nH) : QSize(m_NarrowSize.width(), kStretched);
        }
    } else if ((mode & (kLayoutCommit | kLayoutMruWidth)) == 0) {
        if ((mode & kLayoutLengthIsHeight) != 0)
            wide = length <= m_nH;
        else
            wide = length >= m_NarrowSize.width();
    }
    // A default QSize is invalid, which here means that no stretched size was chosen above.
    if (!size.isValid())
        size = wide ? m_WideSize : m_NarrowSize;
    m_bWide = wide;
    m_pSlider->setGeometry(wide ? m_rcWideSlider : m_rcNarrowSlider);
    setMinimumSize(wide ? m_WideSize : m_NarrowSize);
    updateGeometry();
    return size;
}

bool CMiniConsoleBar::isFloating() const
{
    const QWidget* holder = parentWidget();
    return holder != nullptr && holder->isWindow();
}

bool CMiniConsoleBar::onBottomEdge(const QPoint& at) const
{
    // A bar 55 pixels high has its sizing edge on rows 51 to 54.
    return isFloating() && at.y() >= height() - kHeightEdge && at.y() < height();
}

void CMiniConsoleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !onBottomEdge(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Screen co-ordinates are used because the bar may change its size under the pointer during
    // the drag.
    m_nDragFromY = static_cast<int>(event->globalPosition().y());
    m_nDragFromHeight = height();
}

void CMiniConsoleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_nDragFromY < 0) {
        if (onBottomEdge(event->position().toPoint()))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragHeightTo(static_cast<int>(event->globalPosition().y()));
}

void CMiniConsoleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_nDragFromY < 0 || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragHeightTo(static_cast<int>(event->globalPosition().y()));
    m_nDragFromY = -1;
}

// The bar snaps to one of two sizes, so the length is measured from the height at the press and
// not from the present height; otherwise the snaps would add up. A bar pressed at height 40 and
// dragged 15 down asks for 55.
void CMiniConsoleBar::dragHeightTo(int globalY)
{
    const int length = m_nDragFromHeight + globalY - m_nDragFromY;
    const bool wasWide = m_bWide;
    resize(CalcDynamicLayout(length, kLayoutLengthIsHeight));
    // The holder is resized just when the layout flips; by then sizeHint already answers for the
    // new layout.
    if (m_bWide == wasWide)
        return;
    // The floating window takes the new layout's size.
    if (QWidget* holder = parentWidget(); holder != nullptr && holder->isWindow())
        holder->adjustSize();
}
