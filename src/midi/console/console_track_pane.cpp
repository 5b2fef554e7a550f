/*
 * Lays out one row of controls for each channel used by each track of the current document, in
 * track then slot order, and scrolls the rows inside the pane. The row last hovered or tabbed to
 * is live and shows its widgets; idle rows are painted as cached pictures over the track bands,
 * and a press on one is forwarded once the row is live. Build measures the template before making
 * rows, and later insertions and removals keep places, control ids, content size and bands in
 * step. Scrolling shifts children, row rectangles, template and content together, so placing and
 * hit tests go on agreeing.
 */
#include "midi/console/console_track_pane.h"

#include "midi/console/dialog_units.h"
#include "midi/console/mc_scroll_bar.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/midi_track.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <optional>
#include <utility>
#include <stdexcept>
#include <vector>

namespace
{
// The row template in dialog units (x, y, width, height), by column kind.
// Drop-down lists take their closed height.
constexpr std::array<std::array<int, 4>, kColumnCount> kTemplate{{
    {5, 4, 8, 11},
    {22, 3, 11, 11},
    {41, 3, 62, 13},
    {41, 2, 57, 14},
    {99, 2, 20, 14},
    {120, 2, 20, 14},
    {142, 5, 8, 8},
    {157, 2, 64, 14},
    {223, 4, 8, 8},
    {234, 4, 8, 8},
    {245, 3, 49, 10},
    {295, 4, 13, 8},
    {313, 3, 49, 10},
    {363, 4, 11, 8},
    {379, 2, 17, 14},
}};
// One direction of the pane's scrolling: the steps, where the thumb asks the
// content to go, and where the content and the client end.
struct ScrollAxis {
    int line;
    int page;
    int thumb;      // the distance a thumb position asks for
    int origin;     // the content's leading edge
    int size;       // the content's extent
    int contentEnd; // one past the content's far edge
    int client;     // the client's extent
};

// The distance `code` moves the content along `axis`, none for a code that
// does not scroll. The origin never comes past 0, nor the content's far edge
// inside the client's.
std::optional<int> ScrollDistance(int code, const ScrollAxis& axis)
{
    // A positive distance moves the content right or down, back towards its start; a negative one
    // moves it on towards its end.
    int distance = 0;
    switch (code) {
    case kScrollLineUp:
        distance = axis.line;
        break;
    case kScrollLineDown:
        distance = -axis.line;
        break;
    case kScrollPageUp:
        distance = axis.page;
        break;
    case kScrollPageDown:
        distance = -axis.page;
        break;
    case kScrollThumbTrack:
    case kScrollThumbPosition:
        distance = axis.thumb;
        break;
    case kScrollTop:
        // The origin is 0 or, once scrolled, negative, so its negation is exactly the way back to
        // the start.
        distance = -axis.origin;
        break;
    case kScrollBottom:
        distance = axis.client - axis.contentEnd;
        break;
    default:
        return std::nullopt;
    }
    // With the origin at -30, a line step of 50 is cut to 30, which lands the content on 0.
    distance = std::min(distance, -axis.origin);
    // A far edge at 220 in a client of 200 leaves 20 to go, so a step of -50 becomes -20.
    if (axis.size > axis.client)
        return std::max(distance, axis.client - axis.contentEnd);
    // Content that fits has nowhere to scroll: together with the limit above this gives exactly
    // -origin, whatever the code asked for.
    return std::max(distance, -axis.origin);
}

// The band colours: the panel colour lightened and darkened.
constexpr int kLighterBand = 10;
constexpr int kDarkerBand = -5;
// Sideways steps in pixels.
constexpr int kLineStep = 10;
constexpr int kPageStep = 100;
// Rows a vertical page step moves.
constexpr int kPageRows = 5;
// Pixels the last band reaches below its last row.
constexpr int kLastBandMargin = 5;

QColor adjusted(QColor colour, int amount)
{
    return {std::clamp(colour.red() + amount, 0, 255), std::clamp(colour.green() + amount, 0, 255),
            std::clamp(colour.blue() + amount, 0, 255)};
}

// Sorts by track first and slot second: track 1 slot 15 gives 65551, which comes before track 2
// slot 0 at 131072.
std::int32_t rowOrder(int track, int slot)
{
    return track << 16 | slot;
}
} // namespace

CConsoleTrackPane::CConsoleTrackPane(QWidget* parent)
    : QWidget(parent), m_pVertical(new QScrollBar(Qt::Vertical, this)),
      m_pHorizontal(new QScrollBar(Qt::Horizontal, this))
{
    const QColor face = palette().color(QPalette::Button);
    m_aBands = {adjusted(face, kLighterBand), adjusted(face, kDarkerBand)};
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The bands and the rows' pictures cover every pixel: nothing needs
    // clearing before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QObject::connect(m_pVertical, &QScrollBar::actionTriggered, this, [this](int action) {
        const int codes[] = {-1,
                             kScrollLineDown,
                             kScrollLineUp,
                             kScrollPageDown,
                             kScrollPageUp,
                             kScrollThumbPosition,
                             kScrollTop,
                             kScrollBottom};
        if (action > 0 && action < 8)
            ScrollVertically(codes[action], m_pVertical->sliderPosition());
    });
    QObject::connect(m_pHorizontal, &QScrollBar::actionTriggered, this, [this](int action) {
        const int codes[] = {-1,
                             kScrollLineDown,
                             kScrollLineUp,
                             kScrollPageDown,
                             kScrollPageUp,
                             kScrollThumbPosition,
                             kScrollTop,
                             kScrollBottom};
        if (action > 0 && action < 8)
            ScrollHorizontally(codes[action], m_pHorizontal->sliderPosition());
    });
}

CConsoleTrackPane::~CConsoleTrackPane()
{
    // The rows were made with a reference to this pane, so they are destroyed first, while its
    // other members still exist.
    m_aRows.clear();
}

// Turns the dialog-unit template into pixels for the pane's font and derives the column offsets,
// the first row's rectangle and the distance between rows. Everything that places a row builds on
// these, so it must run before the first makeRow.
void CConsoleTrackPane::measureTemplate()
{
    const DialogUnits units(font());
    QRect first;
    QRect lastColumn;
    for (int k = 0; k < kColumnCount; ++k) {
        const auto& t = kTemplate[static_cast<std::size_t>(k)];
        const QRect r = units.ToPixels(t[0], t[1], t[2], t[3]);
        if (k == 0)
            first = r;
        if (k == kColumnCount - 1)
            lastColumn = r;
        // Offsets are taken from the first column's x, so they are relative to the row and hold
        // wherever it is placed.
        m_aColumns[static_cast<std::size_t>(k)] = {k, k, r.left() - units.X(kTemplate[0][0]),
                                                   r.width()};
    }
    // The row's rectangle spans all columns sideways but takes its top and bottom from the first
    // column alone.
    m_rcTemplate =
        QRect(QPoint(first.left(), first.top()), QPoint(lastColumn.right(), first.bottom()));
    const int b = lastColumn.bottom() + 1;
    // The pitch is the last column's lower edge plus a quarter of it, in whole pixels: an edge at
    // 32 gives rows 40 apart.
    m_nPitch = b + b / 4;
}

// ScrollContent moves the template too, so the answer is where the row stands now, scrolling
// included.
QRect CConsoleTrackPane::rowRect(int index) const
{
    return m_rcTemplate.translated(0, index * m_nPitch);
}

std::unique_ptr<CConsoleTrackRow> CConsoleTrackPane::makeRow(int track, int slot, int index)
{
    auto row = std::make_unique<CConsoleTrackRow>(*this, track, slot);
    // Idle before its controls exist, so that they are made hidden.
    row->SetLive(false);
    // Each row owns a block of kIdsPerRow control ids that starts at its index times the block
    // size. Inserting or removing a row must therefore shift the ids of the rows below it.
    row->Create(rowRect(index), kFirstRowId + kIdsPerRow * index, this, m_aColumns, kColumnCount,
                true);
    filterKeysOf(*row);
    return row;
}

void CConsoleTrackPane::filterKeysOf(const CConsoleTrackRow& row)
{
    for (int kind = 0; kind < kColumnCount; ++kind)
        if (QWidget* control = row.Control(kind)) {
            control->installEventFilter(this);
            // The focus may sit on a widget inside a control, such as an edit field, so these are
            // filtered as well and handleKey sees their keys first.
            for (QWidget* inner : control->findChildren<QWidget*>())
                inner->installEventFilter(this);
        }
}

// Makes the rows afresh from the current document; without one the pane is left empty. Tracks and
// slots are walked upwards, which gives the sorted order InsertRow relies on.
void CConsoleTrackPane::Build()
{
    // A plain pointer into the rows, so it is cleared before they are destroyed.
    m_pLiveRow = nullptr;
    m_aRows.clear();
    measureTemplate();
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc != nullptr) {
        CMidiSequence& sequence = doc->GetSequence();
        for (int t = 0; t < sequence.GetTrackCount(); ++t) {
            const CMidiTrack* track = nullptr;
            try {
                track = sequence.GetTrackBySlot(t);
            } catch (const std::out_of_range&) {
                // A slot number without a track is passed over, whether it is reported by an
                // exception or by null.
                continue;
            }
            if (track == nullptr)
                continue;
            // One row for each bit set in the mask: 0x0201 gives rows for slots 0 and 9.
            for (int s = 0; s < 16; ++s)
                if ((track->GetChannelMask() >> s & 1) != 0)
                    m_aRows.push_back(makeRow(t, s, static_cast<int>(m_aRows.size())));
        }
    }
    m_nNextId = kFirstRowId + kIdsPerRow * static_cast<int>(m_aRows.size());
    const int count = static_cast<int>(m_aRows.size());
    // Below the last row the content keeps the same margin as above the first one; an empty pane
    // keeps that margin alone.
    m_rcContent = QRect(0, 0, m_rcTemplate.right() + 1,
                        (count > 0 ? rowRect(count - 1).bottom() + 1 : 0) + m_rcTemplate.top());
    assignBands();
    resize(m_rcTemplate.right() + 1 + m_rcTemplate.left(), FittedHeight());
}

int CConsoleTrackPane::FittedHeight() const
{
    // The top of the row that would come next: three rows with a pitch of 40 and a first top of 8
    // give 128.
    return rowRect(static_cast<int>(m_aRows.size())).top();
}

// Puts a row in its sorted place and grows the content and the pane by one pitch. A track and slot
// that already have a row change nothing, and the console is not told.
void CConsoleTrackPane::InsertRow(int track, int slot)
{
    const std::int32_t order = rowOrder(track, slot);
    int index = 0;
    for (const auto& row : m_aRows) {
        const std::int32_t other = rowOrder(row->GetTrack(), row->GetSlot());
        if (other == order)
            return;
        // Counts the rows that sort before the new one, which is the index it will take.
        if (other < order)
            ++index;
    }
    setUpdatesEnabled(false);
    // The rows below move down and pass to the next id block first, which frees the place and the
    // ids the new row takes.
    for (std::size_t i = static_cast<std::size_t>(index); i < m_aRows.size(); ++i)
        m_aRows[i]->MoveBy(m_nPitch, kIdsPerRow);
    m_aRows.insert(m_aRows.begin() + index, makeRow(track, slot, index));
    m_nNextId += kIdsPerRow;
    // The content grows before the pane does, because resizeEvent works out the scroll ranges from
    // it.
    m_rcContent.setHeight(m_rcContent.height() + m_nPitch);
    resize(width(), height() + m_nPitch);
    assignBands();
    setUpdatesEnabled(true);
    updateRanges();
    update();
    if (m_fnGrowConsole)
        m_fnGrowConsole(1);
}

void CConsoleTrackPane::RemoveRow(int track, int slot)
{
    const auto found = std::find_if(m_aRows.begin(), m_aRows.end(), [&](const auto& row) {
        return row->GetTrack() == track && row->GetSlot() == slot;
    });
    if (found == m_aRows.end())
        return;
    setUpdatesEnabled(false);
    // The live row must be forgotten before erase destroys it, or HoverAt would compare with and
    // later use a dead row.
    if (found->get() == m_pLiveRow)
        m_pLiveRow = nullptr;
    // Taken before erase, which makes the iterator invalid; afterwards it is the index of the
    // first row to move up.
    const auto index = found - m_aRows.begin();
    m_aRows.erase(found);
    for (auto i = static_cast<std::size_t>(index); i < m_aRows.size(); ++i)
        m_aRows[i]->MoveBy(-m_nPitch, -kIdsPerRow);
    m_nNextId -= kIdsPerRow;
    m_rcContent.setHeight(m_rcContent.height() - m_nPitch);
    resize(width(), height() - m_nPitch);
    assignBands();
    setUpdatesEnabled(true);
    updateRanges();
    update();
    if (m_fnGrowConsole)
        m_fnGrowConsole(-1);
}

// Removes one slot's row of a track, or with slot 255 all of the track's rows, in a single pass.
// It does not call m_fnGrowConsole.
void CConsoleTrackPane::RemoveTrackRows(int track, int slot)
{
    setUpdatesEnabled(false);
    int removed = 0;
    std::vector<std::unique_ptr<CConsoleTrackRow>> kept;
    for (auto& row : m_aRows) {
        if (row->GetTrack() == track && (slot == 255 || row->GetSlot() == slot)) {
            if (row.get() == m_pLiveRow)
                m_pLiveRow = nullptr;
            ++removed;
            row.reset();
            continue;
        }
        // Each kept row moves once, by the number of rows removed above it: when rows 1 and 3 go,
        // row 2 moves up one pitch and row 4 two.
        if (removed > 0)
            row->MoveBy(-removed * m_nPitch, -removed * kIdsPerRow);
        kept.push_back(std::move(row));
    }
    m_aRows = std::move(kept);
    if (removed > 0) {
        m_nNextId -= removed * kIdsPerRow;
        m_rcContent.setHeight(m_rcContent.height() - removed * m_nPitch);
        resize(width(), height() - removed * m_nPitch);
        assignBands();
    }
    setUpdatesEnabled(true);
    update();
}

// Sends each row's settings again by feeding them through OnColumn, with the volume and pan now
// shown as the positions. CConsoleControls calls it when playing starts.
void CConsoleTrackPane::ResendRowSettings()
{
    for (const auto& row : m_aRows) {
        row->OnColumn(kColVolume, kScrollThumbPosition, row->ShownVolume(), false);
        row->OnColumn(kColPan, kScrollThumbPosition, row->ShownPan(), true);
        row->OnColumn(kColTranspose, 1, 0, true);
        row->OnColumn(kColInstrument, 1, 0, true);
    }
    update();
}

// Colours alternate by track, not by row: rows of tracks 1, 1, 3 get bands 0, 0, 1. Adding or
// removing a row can change the neighbours, so it runs again after each change. paintBands flips
// in the same way, and the two must stay in step.
void CConsoleTrackPane::assignBands()
{
    int band = 0;
    for (std::size_t i = 0; i < m_aRows.size(); ++i) {
        if (i > 0 && m_aRows[i]->GetTrack() != m_aRows[i - 1]->GetTrack())
            band ^= 1;
        m_aRows[i]->SetBandBrush(m_aBands[static_cast<std::size_t>(band)]);
    }
}

void CConsoleTrackPane::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The bands go only where no row's picture is drawn over them.
    QRegion bands = event->region();
    std::vector<std::pair<const QPixmap*, QPoint>> pictured;
    for (const auto& row : m_aRows) {
        // A live row's widgets paint themselves over the band.
        if (row->IsLive())
            continue;
        const QRect area = row->ControlsArea();
        if (!area.intersects(event->rect()))
            continue;
        // Only rows that touch the area being painted get a new picture, so a stale row out of
        // view costs nothing until it is shown.
        if (row->PictureStale())
            row->SetPicture(rowPicture(*row, area));
        bands -= area;
        pictured.emplace_back(&row->Picture(), area.topLeft());
    }
    // The clip is complete only after all rows have been looked at, which is why the pictures are
    // gathered first and drawn last.
    painter.setClipRegion(bands);
    paintBands(painter);
    painter.setClipping(false);
    for (const auto& [picture, place] : pictured)
        painter.drawPixmap(place, *picture);
}

QPixmap CConsoleTrackPane::rowPicture(const CConsoleTrackRow& row, const QRect& area) const
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: an area of 600 by 30 at a ratio of 2 takes 1200 by 60
    // and still draws at 600 by 30.
    QPixmap picture(area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    QPainter painter(&picture);
    // Lets the bands and controls be drawn at their pane coordinates, with the area's corner
    // landing on the picture's 0, 0.
    painter.translate(-area.topLeft());
    paintBands(painter);
    for (int kind = 0; kind < kColumnCount; ++kind)
        if (row.Shows(kind)) {
            QWidget* control = row.Control(kind);
            // DrawChildren alone leaves out the control's window background, so the band painted
            // before stays visible behind it.
            control->render(&painter, control->pos(), QRegion(), QWidget::DrawChildren);
        }
    return picture;
}

void CConsoleTrackPane::staleAllPictures()
{
    for (const auto& row : m_aRows)
        row->Changed();
}

void CConsoleTrackPane::paintBands(QPainter& painter) const
{
    if (m_aRows.empty()) {
        painter.fillRect(rect(), m_aBands[1]);
        return;
    }
    int top = 0;
    int band = 0;
    for (std::size_t i = 0; i < m_aRows.size(); ++i) {
        const bool lastOfBand =
            i + 1 == m_aRows.size() || m_aRows[i + 1]->GetTrack() != m_aRows[i]->GetTrack();
        if (!lastOfBand)
            continue;
        // Between two tracks the edge lies two thirds of the way down the gap: a row ending at 40
        // and the next starting at 49 give (40 + 98) / 3 = 46.
        const int bottom =
            i + 1 == m_aRows.size()
                ? m_aRows[i]->GetRect().bottom() + 1 + kLastBandMargin
                : (m_aRows[i]->GetRect().bottom() + 1 + 2 * m_aRows[i + 1]->GetRect().top()) / 3;
        painter.fillRect(QRect(0, top, width(), bottom - top),
                         m_aBands[static_cast<std::size_t>(band)]);
        top = bottom;
        band ^= 1;
    }
    // The band has flipped once more by now, so the space below the last row takes the other
    // colour.
    painter.fillRect(QRect(0, top, width(), height() - top),
                     m_aBands[static_cast<std::size_t>(band)]);
}

int CConsoleTrackPane::clientWidth() const
{
    return width() - (m_pVertical->isVisible() ? m_pVertical->width() : 0);
}

int CConsoleTrackPane::clientHeight() const
{
    return height() - (m_pHorizontal->isVisible() ? m_pHorizontal->height() : 0);
}

void CConsoleTrackPane::placeBars()
{
    const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool wide = m_rcContent.width() > width();
    // The horizontal bar is settled first and its thickness then counts against the height:
    // content 190 high in a pane of 200 needs a vertical bar only when a horizontal one 15 thick
    // is shown.
    const bool tall = m_rcContent.height() > height() - (wide ? thickness : 0);
    m_pHorizontal->setVisible(wide);
    m_pVertical->setVisible(tall);
    m_pVertical->setGeometry(width() - thickness, 0, thickness, height() - (wide ? thickness : 0));
    m_pHorizontal->setGeometry(0, height() - thickness, width() - (tall ? thickness : 0),
                               thickness);
}

void CConsoleTrackPane::updateRanges()
{
    // Stops a second entry while the bars and the content are being moved.
    if (m_bUpdatingRanges)
        return;
    m_bUpdatingRanges = true;
    placeBars();
    // The range is the part that does not fit: content of 500 in a client of 200 scrolls from 0 to
    // 300.
    const int vertical = std::max(0, m_rcContent.height() - clientHeight());
    m_pVertical->setRange(0, vertical);
    m_pVertical->setPageStep(std::max(1, clientHeight()));
    // A content top of -120 is a bar value of 120. Setting the value does not emit
    // actionTriggered, so this starts no new scroll.
    m_pVertical->setValue(-m_rcContent.top());
    // The content may have come to fit while still scrolled, after the pane grew or rows went; it
    // is pulled back to 0.
    if (vertical == 0 && m_rcContent.top() != 0) {
        ScrollContent(0, -m_rcContent.top());
        m_pVertical->setValue(0);
    }
    const int horizontal = std::max(0, m_rcContent.width() - clientWidth());
    m_pHorizontal->setRange(0, horizontal);
    m_pHorizontal->setPageStep(std::max(1, clientWidth()));
    m_pHorizontal->setValue(-m_rcContent.left());
    m_bUpdatingRanges = false;
}

void CConsoleTrackPane::resizeEvent(QResizeEvent* /*event*/)
{
    updateRanges();
}

void CConsoleTrackPane::ScrollContent(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // Direct children only, since inner widgets move with their parents; the two bars stay where
    // they are.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != m_pVertical && child != m_pHorizontal)
            child->move(child->pos() + QPoint(dx, dy));
    // The stored rectangles follow the widgets, or painting, hit tests and later rows would use
    // the old places.
    for (const auto& row : m_aRows)
        row->ShiftRect(dx, dy);
    m_rcTemplate.translate(dx, dy);
    m_rcContent.translate(dx, dy);
    update();
}

void CConsoleTrackPane::ScrollHorizontally(int code, int position)
{
    const int origin = m_rcContent.left();
    // The thumb moves the content in whole steps of 10, rounded towards zero: position 237 with
    // the origin at -120 asks for -117 and gets -110.
    const ScrollAxis axis{
        kLineStep,    kPageStep,           (-(position + origin)) / kLineStep * kLineStep,
        origin,       m_rcContent.width(), m_rcContent.right() + 1,
        clientWidth()};
    const std::optional<int> distance = ScrollDistance(code, axis);
    if (!distance)
        return;
    if (*distance != 0)
        ScrollContent(*distance, 0);
    // Sets the bar to where the content really went, which can differ from the thumb after
    // rounding and limits.
    updateRanges();
    // Called with the limited distance, even when it is 0, so that the listener can follow the
    // pane.
    if (m_fnHorizontalScroll)
        m_fnHorizontalScroll(*distance);
}

void CConsoleTrackPane::ScrollVertically(int code, int position)
{
    const int origin = m_rcContent.top();
    // A line is one row and a page kPageRows of them. The thumb is followed to the pixel: position
    // 90 with the origin at -40 asks for -50.
    const ScrollAxis axis{m_nPitch,      kPageRows * m_nPitch, -position - origin,
                          origin,        m_rcContent.height(), m_rcContent.bottom() + 1,
                          clientHeight()};
    const std::optional<int> distance = ScrollDistance(code, axis);
    if (!distance)
        return;
    ScrollContent(0, *distance);
    updateRanges();
}

// Returns true when the key is used up. Escape is taken even without a hook, and Space, outside
// text fields, even without a document.
bool CConsoleTrackPane::handleKey(QObject* target, int key)
{
    if (key == Qt::Key_Escape) {
        if (m_fnEscape)
            m_fnEscape();
        return true;
    }
    if (key == Qt::Key_Space) {
        // In a text field a space is text to be typed, so it is left to the field.
        if (qobject_cast<QLineEdit*>(target) != nullptr)
            return false;
        if (CMidDoc* doc = GetCurrentMidiDoc())
            doc->PlayPause(false);
        return true;
    }
    return false;
}

bool CConsoleTrackPane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return handleKey(watched, static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

void CConsoleTrackPane::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(this, event->key()))
        QWidget::keyPressEvent(event);
}

void CConsoleTrackPane::HoverAt(QPoint point)
{
    CConsoleTrackRow* under = nullptr;
    for (const auto& row : m_aRows)
        if (row->ControlsArea().contains(point))
            under = row.get();
    // Over a gap between rows the last live row stays live.
    if (under == nullptr || under == m_pLiveRow)
        return;
    under->SetLive(true);
    // Idles every other row, not just the remembered one, so a single live row remains.
    for (const auto& row : m_aRows)
        if (row.get() != under)
            row->SetLive(false);
    m_pLiveRow = under;
}

bool CConsoleTrackPane::forwardMouse(QWidget* control, const QMouseEvent& event)
{
    // Only the local position is translated into the control's coordinates; the scene and global
    // positions stay as they were.
    QMouseEvent forwarded(event.type(), control->mapFrom(this, event.position()),
                          event.scenePosition(), event.globalPosition(), event.button(),
                          event.buttons(), event.modifiers(), event.pointingDevice());
    // An event the control ignores travels up to this pane again. The flag makes the handlers
    // treat it as the pane's own instead of forwarding it in a circle.
    m_bForwarding = true;
    QCoreApplication::sendEvent(control, &forwarded);
    m_bForwarding = false;
    return forwarded.isAccepted();
}

QWidget* CConsoleTrackPane::idleControlAt(QPoint point) const
{
    // Live rows are skipped, since their visible widgets get the mouse from Qt directly.
    for (const auto& row : m_aRows)
        if (!row->IsLive())
            if (QWidget* control = row->ControlAt(point))
                return control;
    return nullptr;
}

void CConsoleTrackPane::enterEvent(QEnterEvent* event)
{
    HoverAt(event->position().toPoint());
    QWidget::enterEvent(event);
}

void CConsoleTrackPane::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // The pictures are drawn from the controls, so a change of look leaves them out of date.
        staleAllPictures();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// Tab and Shift+Tab go from one row's name field to the next row's, round the ends. When the focus
// is not in a name field, or the next row has none, Qt's usual order applies.
bool CConsoleTrackPane::focusNextPrevChild(bool next)
{
    const QWidget* focus = QApplication::focusWidget();
    const auto from = std::find_if(m_aRows.begin(), m_aRows.end(), [&](const auto& row) {
        return row->NameEdit() != nullptr && row->NameEdit() == focus;
    });
    if (from == m_aRows.end())
        return QWidget::focusNextPrevChild(next);
    const auto index = from - m_aRows.begin();
    const auto count = static_cast<std::ptrdiff_t>(m_aRows.size());
    // Going back adds count - 1 rather than subtracting 1, which keeps the sum from going
    // negative: from row 0 of 3 it gives 2.
    const auto to = (index + (next ? 1 : count - 1)) % count;
    CConsoleTrackRow& row = *m_aRows[static_cast<std::size_t>(to)];
    if (row.NameEdit() == nullptr)
        return QWidget::focusNextPrevChild(next);
    // The row must be live first, because an idle row's controls are hidden and a hidden widget
    // cannot take the focus.
    row.SetLive(true);
    row.NameEdit()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Rows go idle after the focus has moved; hiding the focused field earlier would make Qt pass
    // the focus on by itself.
    if (&row != m_pLiveRow && m_pLiveRow != nullptr)
        m_pLiveRow->SetLive(false);
    m_pLiveRow = &row;
    (*from)->SetLive(false);
    return true;
}

bool CConsoleTrackPane::pressOnIdleRow(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_bForwarding || idleControlAt(point) == nullptr)
        return false;
    // The row's controls show under a pointer that did not move over them:
    // the press is the control's. One the control leaves comes back to the
    // pane while forwarding, and is handled there.
    HoverAt(point);
    QWidget* control = childAt(point);
    // The press reached the pane, so Qt sends the following moves and the release here too. A
    // control that accepted the press is remembered so they can be passed on to it.
    m_pPressTarget = control != nullptr && forwardMouse(control, *event) ? control : nullptr;
    return true;
}

void CConsoleTrackPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of a second press, so an idle row's control needs it forwarded in the
    // same way.
    if (!pressOnIdleRow(event))
        QWidget::mouseDoubleClickEvent(event);
}

void CConsoleTrackPane::mousePressEvent(QMouseEvent* event)
{
    if (pressOnIdleRow(event))
        return;
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = true;
    // Kept in global coordinates, because the pane itself may move with the console during the
    // drag.
    m_DragStart = event->globalPosition().toPoint();
    grabMouse();
}

void CConsoleTrackPane::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pPressTarget != nullptr && !m_bForwarding) {
        forwardMouse(m_pPressTarget, *event);
        return;
    }
    if (!m_bDragging) {
        // Rows do not change under a held button.
        if (event->buttons() == Qt::NoButton)
            HoverAt(event->position().toPoint());
        return;
    }
    const QPoint point = event->globalPosition().toPoint();
    if (m_fnMoveConsole)
        m_fnMoveConsole(point - m_DragStart);
    // Each call passes only the step since the last one: a pointer going 100, 108, 115 sends 8 and
    // then 7.
    m_DragStart = point;
}

void CConsoleTrackPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (QWidget* control = m_pPressTarget; control != nullptr && !m_bForwarding) {
        // Forgotten before the release is forwarded, so whatever the control does in answer finds
        // no press pending. While another button is still down the target is kept.
        if (event->buttons() == Qt::NoButton)
            m_pPressTarget = nullptr;
        forwardMouse(control, *event);
        return;
    }
    if (!m_bDragging || event->button() != Qt::LeftButton)
        return;
    // Delivers the last stretch of the drag, which works only while m_bDragging is still set.
    mouseMoveEvent(event);
    m_bDragging = false;
    releaseMouse();
}
