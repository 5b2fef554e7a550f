/*
 * Shows and edits which percussion key each of 25 staff positions stands for, with a staff picture
 * in the middle and key labels on both sides. buildItems lays out a rectangle for each key and
 * position, and dragging between a label and a position stores the key in both m_aKeys and the
 * staff item, which have to agree. Drawing uses two layers: a cached one with the picture and
 * labels, redrawn when the highlight changes, and the connecting lines, drawn over a fresh copy
 * for each frame. Holding Shift sounds the key under the mouse, one note at a time. Key 0 marks an
 * empty position.
 */
#include "midi/app/drum_map_ctrl.h"

#include "midi/conversion/drum_set.h"
#include "midi/conversion/drum_track.h"
#include "midi/conversion/midi_bridge.h"
#include "vovdoc/program_names.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kDrumNameSet = 7;   // the General MIDI drum names
constexpr int kNameLength = 60;   // characters of a label
constexpr int kStep = 15;         // pixels between two items
constexpr int kPositions = 25;    // staff positions, 0 the lowest
constexpr int kFirstLeftKey = 60; // keys 60..81 are labelled left of the staff
constexpr int kLabelPoints = 9;
constexpr int kPictureWidth = 240; // the staff picture, pixels
constexpr int kPictureHeight = 380;
// The positions of the five staff lines and of the wide staff items.
constexpr int kFirstLine = 8;
constexpr int kLastLine = 16;
constexpr int kLedgerInset = 46; // left inset of the ledger positions' items
constexpr int kStaffInset = 6;   // left and right inset of the others
constexpr int kLeftLabelsX = 2;  // x of the labels left of the staff
constexpr int kRightLabelsX = 358;
constexpr int kLabelWidth = 100;
constexpr int kLeftLowestTop = 351; // the lowest key of the left column

// The vertical centre, in the picture, of staff position `p`.
int positionCentre(int p)
{
    // Position 0 is centred at 380 - 15 + 7 = 372, and each position above it lies 15 pixels
    // higher, so the staff lines run from 252 for position 8 up to 132 for position 16.
    return kPictureHeight - kStep - kStep * p + kStep / 2;
}

// A percussion staff drawn for this control: five lines, short ledger lines
// above and below and the two bars of the percussion clef.
QImage makePicture()
{
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    picture.fill(CDrumMapCtrl::kBackground);
    QPainter painter(&picture);
    painter.setPen(QColor::fromRgb(CDrumMapCtrl::kInk));
    // Only even positions carry a line: 8, 10, 12, 14 and 16 become the five staff lines and the
    // other even ones short ledger lines. Odd positions are the spaces between.
    for (int p = 0; p < kPositions; p += 2) {
        const int y = positionCentre(p);
        if (p >= kFirstLine && p <= kLastLine)
            painter.drawLine(kStaffInset, y, kPictureWidth - kStaffInset, y);
        else
            painter.drawLine(kLedgerInset + 20, y, kLedgerInset + 70, y);
    }
    // The clef bars reach from the line at position 14 down to the one at position 10, that is
    // from y 162 to 222.
    const int top = positionCentre(kLastLine - 2);
    const int bottom = positionCentre(kFirstLine + 2);
    painter.fillRect(QRect(16, top, 6, bottom - top), QColor::fromRgb(CDrumMapCtrl::kInk));
    painter.fillRect(QRect(28, top, 6, bottom - top), QColor::fromRgb(CDrumMapCtrl::kInk));
    return picture;
}

QPoint centreLeft(const QRect& r)
{
    return {r.left(), r.top() + r.height() / 2};
}

QPoint centreRight(const QRect& r)
{
    // Adds the width itself because QRect::right() is one pixel short of the excluded right edge
    // that box() works with.
    return {r.left() + r.width(), r.top() + r.height() / 2};
}

// A Windows-style rectangle: right and bottom excluded.
QRect box(int left, int top, int right, int bottom)
{
    return {left, top, right - left, bottom - top};
}

} // namespace

CDrumMapCtrl::CDrumMapCtrl(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not erase the background with this attribute set, so paintEvent has to cover the
    // whole control.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a mouse button is held.
    setMouseTracking(false);
    m_aKeys = kDefaultDrumSet;
    buildItems();
}

void CDrumMapCtrl::buildItems()
{
    m_anKeyMap.fill(-1);
    m_aDrumItems.clear();
    m_aStaffItems.clear();
    // A key the name source does not name (every key while none is
    // installed) shows its number.
    for (int key = kFirstKey; key <= kLastKey; ++key)
        m_astrNames[static_cast<std::size_t>(key - kFirstKey)] =
            FormatDrumName(key, kDrumNameSet).substr(0, kNameLength);
    m_Picture = makePicture();
    // Leaving here keeps both item lists empty, so hit tests find nothing and no lines are drawn.
    if (m_Picture.isNull())
        return;
    m_rcPicture = QRect((kWidth - m_Picture.width()) / 2, (kHeight - m_Picture.height()) / 2,
                        m_Picture.width(), m_Picture.height());
    const int bottom = m_rcPicture.top() + m_rcPicture.height();
    const int left = m_rcPicture.left();
    const int right = m_rcPicture.left() + m_rcPicture.width();

    for (int key = kFirstKey; key <= kLastKey; ++key) {
        Item drum;
        drum.key = key;
        drum.index = static_cast<int>(m_aDrumItems.size());
        // Lower keys climb the right column from the picture's bottom edge, the others climb the
        // left column from a fixed height. Boxes are 13 pixels high at a pitch of 15. Key 62, for
        // example, has i = 2 and spans y 321 to 334 on the left.
        if (key < kFirstLeftKey) {
            const int i = key - kFirstKey;
            drum.rect = box(kRightLabelsX, bottom - kStep - kStep * i, kRightLabelsX + kLabelWidth,
                            bottom - 2 - kStep * i);
            // A label has one connection point, on the side facing the staff, while a staff item
            // below has one at each end.
            drum.points = {centreLeft(drum.rect)};
        } else {
            const int i = key - kFirstLeftKey;
            drum.rect = box(kLeftLabelsX, kLeftLowestTop - kStep * i, kLeftLabelsX + kLabelWidth,
                            kLeftLowestTop + 13 - kStep * i);
            drum.points = {centreRight(drum.rect)};
        }
        // drawDynamic uses this index to get from a position's key to its label, so it has to
        // match the label's place in m_aDrumItems.
        m_anKeyMap[static_cast<std::size_t>(key)] = drum.index;
        m_aDrumItems.push_back(drum);
    }
    for (int p = 0; p < kPositions; ++p) {
        Item staff;
        staff.staff = true;
        staff.index = p;
        staff.key = m_aKeys[static_cast<std::size_t>(p)];
        const bool wide = p >= kFirstLine && p <= kLastLine;
        // Each item is 14 pixels high, which puts its middle on the height positionCentre() gives,
        // so the connecting lines meet the drawn staff lines.
        staff.rect = box(left + (wide ? kStaffInset : kLedgerInset), bottom - kStep - kStep * p,
                         right - kStaffInset, bottom - 1 - kStep * p);
        staff.points = {centreLeft(staff.rect), centreRight(staff.rect)};
        m_aStaffItems.push_back(staff);
    }
}

void CDrumMapCtrl::SetKeys(const DrumSetKeys& keys)
{
    m_aKeys = keys;
    // Only the keys change here. Rectangles and labels do not depend on the mapping, so the cached
    // layer stays valid.
    for (Item& staff : m_aStaffItems)
        staff.key = m_aKeys[static_cast<std::size_t>(staff.index)];
    update();
}

void CDrumMapCtrl::LoadDefault()
{
    SetKeys(kDefaultDrumSet);
}

bool CDrumMapCtrl::IsComplete() const
{
    return std::none_of(m_aKeys.begin(), m_aKeys.end(), [](std::uint8_t key) { return key == 0; });
}

CDrumMapCtrl::ItemRef CDrumMapCtrl::ItemAt(QPoint point) const
{
    // Labels are tested first and would win where rectangles overlap. Gaps between items give the
    // default reference.
    for (const Item& drum : m_aDrumItems)
        if (drum.rect.contains(point))
            return {false, drum.index};
    for (const Item& staff : m_aStaffItems)
        if (staff.rect.contains(point))
            return {true, staff.index};
    return {};
}

const CDrumMapCtrl::Item* CDrumMapCtrl::item(ItemRef ref) const
{
    const std::vector<Item>& items = ref.staff ? m_aStaffItems : m_aDrumItems;
    // The range check makes a reference outside its list come back as null, so callers test the
    // pointer before using it.
    if (ref.index < 0 || ref.index >= static_cast<int>(items.size()))
        return nullptr;
    return &items[static_cast<std::size_t>(ref.index)];
}

bool CDrumMapCtrl::isHighlighted(ItemRef ref) const
{
    return m_bDragging && !ref.IsNone() && (ref == m_Pressed || ref == m_Hover);
}

// Picks the pair of connection points nearest to each other horizontally; height is ignored. With
// staff ends at x 100 and 300 and a label at 358, the distances are 258 and 58, so the line starts
// at 300. Both items need at least one point, and a tie keeps the first pair found.
std::pair<QPoint, QPoint> CDrumMapCtrl::closestPoints(const Item& staff, const Item& drum)
{
    std::pair<QPoint, QPoint> best{staff.points.front(), drum.points.front()};
    int bestDistance = -1;
    for (const QPoint& a : staff.points)
        for (const QPoint& b : drum.points) {
            const int distance = std::abs(a.x() - b.x());
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = {a, b};
            }
        }
    return best;
}

void CDrumMapCtrl::drawStatic()
{
    m_StaticBuffer.fill(kBackground);
    QPainter painter(&m_StaticBuffer);
    painter.drawImage(m_rcPicture.topLeft(), m_Picture);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(kLabelPoints);
    painter.setFont(font);
    for (const Item& drum : m_aDrumItems) {
        // The side of the connection point tells the column: a point left of the centre means a
        // label right of the staff, whose text is then aligned left, towards the staff.
        const bool pointLeft = drum.points.front().x() < drum.rect.center().x();
        painter.setPen(QColor::fromRgb(isHighlighted({false, drum.index}) ? kHighlight : kInk));
        painter.drawText(
            drum.rect, Qt::AlignVCenter | (pointLeft ? Qt::AlignLeft : Qt::AlignRight),
            QString::fromStdString(m_astrNames[static_cast<std::size_t>(drum.key - kFirstKey)]));
    }
    m_bStaticValid = true;
}

void CDrumMapCtrl::drawDynamic(QImage& target)
{
    QPainter painter(&target);
    painter.setPen(QColor::fromRgb(kInk));
    for (const Item& staff : m_aStaffItems) {
        // Leaves out empty positions and keys that have no label. This has to come before the
        // lookup below, because the map holds -1 for unlabelled keys.
        if (staff.key < kFirstKey || staff.key > kLastKey)
            continue;
        const Item& drum =
            m_aDrumItems[static_cast<std::size_t>(m_anKeyMap[static_cast<std::size_t>(staff.key)])];
        // The rubber band stands for the pair being dragged.
        if (isHighlighted({true, staff.index}) && isHighlighted({false, drum.index}))
            continue;
        const auto [a, b] = closestPoints(staff, drum);
        painter.drawLine(a, b);
    }
    if (!m_bDragging)
        return;
    painter.setPen(QColor::fromRgb(kHighlight));
    // Only staff items get a frame, since a highlighted label already shows in its text colour.
    // The size is reduced by one because drawRect draws its outline a pixel beyond the right and
    // bottom edges.
    for (ItemRef ref : {m_Pressed, m_Hover})
        if (const Item* it = item(ref); it != nullptr && it->staff)
            painter.drawRect(it->rect.adjusted(0, 0, -1, -1));
    const Item* pressed = item(m_Pressed);
    const Item* hover = item(m_Hover);
    if (pressed != nullptr && hover != nullptr) {
        // mouseMoveEvent accepts a hover item only if it is of the other kind than the pressed
        // one, so exactly one of the two is a staff item.
        const Item& staff = pressed->staff ? *pressed : *hover;
        const Item& drum = pressed->staff ? *hover : *pressed;
        const auto [a, b] = closestPoints(staff, drum);
        painter.drawLine(a, b);
    }
}

QImage CDrumMapCtrl::Render()
{
    if (m_StaticBuffer.isNull()) {
        m_StaticBuffer = QImage(kWidth, kHeight, QImage::Format_RGB32);
        m_WorkBuffer = QImage(kWidth, kHeight, QImage::Format_RGB32);
        m_bStaticValid = false;
    }
    if (m_StaticBuffer.isNull() || m_WorkBuffer.isNull())
        return {};
    if (!m_bStaticValid)
        drawStatic();
    // The lines go onto a copy, so the cached layer stays free of them and can serve the next
    // frame.
    m_WorkBuffer = m_StaticBuffer.copy();
    drawDynamic(m_WorkBuffer);
    return m_WorkBuffer;
}

void CDrumMapCtrl::paintEvent(QPaintEvent* /*event*/)
{
    const QImage frame = Render();
    QPainter painter(this);
    if (!frame.isNull()) {
        painter.drawImage(0, 0, frame);
        return;
    }
    // Without buffers the control draws straight to the window.
    painter.fillRect(rect(), QColor::fromRgb(kBackground));
    painter.drawImage(m_rcPicture.topLeft(), m_Picture);
    // Has to end before the painter at the bottom is made, since a widget can have only one active
    // painter at a time.
    painter.end();
    QImage direct(kWidth, kHeight, QImage::Format_ARGB32);
    if (!direct.isNull()) {
        // Starts out transparent so that the picture already painted shows through between the
        // lines.
        direct.fill(Qt::transparent);
        drawDynamic(direct);
        QPainter(this).drawImage(0, 0, direct);
    }
}

// The cached layer holds the label colours, so a new pressed item makes it stale. Repainting is
// left to the caller.
void CDrumMapCtrl::setPressed(ItemRef pressed)
{
    m_Pressed = pressed;
    m_bStaticValid = false;
}

void CDrumMapCtrl::setHover(ItemRef hover)
{
    // Moves within the same item end here, which saves redrawing both layers for each mouse event.
    if (hover == m_Hover)
        return;
    m_Hover = hover;
    m_bStaticValid = false;
    update();
}

// Resets the drag state without touching the mapping. It also ends a completed drag, once the new
// key has been stored.
void CDrumMapCtrl::cancelDrag()
{
    m_bDragging = false;
    setPressed({});
    m_Hover = {};
    update();
}

void CDrumMapCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        // Sounding does not replace dragging: a Shift press on an item plays its key and starts a
        // drag as well.
        if (event->modifiers() & Qt::ShiftModifier)
            soundAt(point);
        const ItemRef under = ItemAt(point);
        if (!under.IsNone()) {
            setPressed(under);
            m_Hover = {};
            m_bDragging = true;
            update();
        }
        return;
    }
    if (event->button() == Qt::RightButton) {
        // During a drag the right button only cancels it. Otherwise it empties the staff position
        // under the mouse, and labels ignore it.
        if (m_bDragging) {
            cancelDrag();
            return;
        }
        const ItemRef under = ItemAt(point);
        if (!under.IsNone() && under.staff) {
            m_aKeys[static_cast<std::size_t>(under.index)] = 0;
            m_aStaffItems[static_cast<std::size_t>(under.index)].key = 0;
            update();
        }
    }
}

void CDrumMapCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_bDragging) {
        const ItemRef under = ItemAt(point);
        // Only an item of the other kind can be a target, so dragging from label to label or from
        // position to position leaves no hover item.
        setHover(!under.IsNone() && under.staff != m_Pressed.staff ? under : ItemRef{});
    }
    if ((event->buttons() & Qt::LeftButton) && (event->modifiers() & Qt::ShiftModifier))
        soundAt(point);
}

void CDrumMapCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The target is the last hover item, not the release point, and a plain click has none and
    // changes nothing. Pressing position 8 and releasing on the label of key 60 stores 60 for
    // position 8. Other positions with the same key keep it, so several can share one.
    if (m_bDragging && !m_Hover.IsNone()) {
        const ItemRef staffRef = m_Pressed.staff ? m_Pressed : m_Hover;
        const ItemRef drumRef = m_Pressed.staff ? m_Hover : m_Pressed;
        const int key = m_aDrumItems[static_cast<std::size_t>(drumRef.index)].key;
        m_aStaffItems[static_cast<std::size_t>(staffRef.index)].key = key;
        m_aKeys[static_cast<std::size_t>(staffRef.index)] = static_cast<std::uint8_t>(key);
    }
    // Must follow the assignment above, which still reads the pressed and hover items that this
    // clears.
    cancelDrag();
    stopSounding();
}

void CDrumMapCtrl::focusOutEvent(QFocusEvent* event)
{
    // The button's release may never arrive once the focus is gone, so the drag and the sounding
    // note are ended here.
    cancelDrag();
    stopSounding();
    QWidget::focusOutEvent(event);
}

void CDrumMapCtrl::soundAt(QPoint point)
{
    const Item* under = item(ItemAt(point));
    // A staff item sounds the key mapped to it. An empty position and the bare background both
    // give 0, which silences the current note.
    const int key = under != nullptr ? under->key : 0;
    if (key == 0) {
        stopSounding();
        return;
    }
    // Lets a note go on while the mouse moves within its item instead of striking it again on each
    // move.
    if (key == m_nSoundingKey)
        return;
    // One key sounds at a time.
    stopSounding();
    // The key is recorded only if the note started. After a failure it stays 0, so the next move
    // over the item tries again.
    if (MidiLinkStartNote(kDrumChannel, key, kSoundVelocity) != 0)
        m_nSoundingKey = key;
}

void CDrumMapCtrl::stopSounding()
{
    // With 0 meaning that nothing sounds, this can be called at any time without sending a stray
    // note-off.
    if (m_nSoundingKey == 0)
        return;
    MidiLinkStopNote(kDrumChannel, m_nSoundingKey);
    m_nSoundingKey = 0;
}
