/*
 * Edits one guitar chord on tab pages that share the sheet's own copy. The Frets page turns mouse
 * and list choices into string marks, grid and position, then reports through changedChord() to
 * the sheet's ChordChanged(). With a library the sheet also has a label page, and its Add button
 * appends chords while it stays open; without one, OK accepts and the caller reads the chord. The
 * chosen tool and the copied diagram are globals, so they are shared between sheets.
 */
#include "dialogs/ui/guch_edit_sheet.h"

#include "dialogs/chord_symbol.h"
#include "dialogs/ui/chord_label_panel.h"
#include "dialogs/ui/chord_pause_dlg.h"
#include "dialogs/ui/chord_preview.h"
#include "dialogs/ui/chord_tool_images.h"
#include "images/ui_text.h"
#include "platform/message_box.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstring>

namespace
{

constexpr int IDS_CHORD_EXISTS = 104; // "The guitar chord with label '%1' already exists ..."
constexpr int IDS_ADD = 24726;        // "Add"
constexpr int IDS_DONE = 24727;       // "Done"
constexpr int IDS_STRING_MARKER = 80; // the tool tips of the Frets page's buttons
constexpr int IDS_MUTE_MARKER = 81;
constexpr int IDS_BARRE_MARKER = 82;
constexpr int IDS_CLEAR_ALL = 83;
constexpr int IDS_COPY = 84;
constexpr int IDS_PASTE = 85;
// How long the "Ready" box stands after a chord was added (ms).
constexpr int kAddedPause = 500;

// The editors' diagram colours: dark blue grid, dark red marks.
constexpr COLORREF kEditorGrid = 0xa00000;
constexpr COLORREF kEditorMarks = 0x000080;

// The high four bits are the number of strings, the low four one more than the number of frets:
// 0x65 is 6 strings by 4 frets. The order is that of the list box, whose item number indexes this
// array.
constexpr std::array<std::uint8_t, 15> kGrids{0x65, 0x66, 0x67, 0x45, 0x46, 0x47, 0x55, 0x56,
                                              0x57, 0x75, 0x76, 0x77, 0x85, 0x86, 0x87};
// Also indexed by list item: the last one, item 10, is fret 12 and not 11.
constexpr std::array<std::uint8_t, 11> kPositions{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};

// The tool of every Frets page while the program runs; each new page
// starts with the dot tool.
int g_nTool = CChordFretsPage::kDotTool;

// The diagram last copied (grid byte, position byte and string words),
// kept for the whole run; grid 0 while nothing was copied.
struct CopiedDiagram {
    std::uint8_t grid = 0;
    std::uint8_t position = 0;
    std::array<std::uint16_t, 16> strings{};
};
CopiedDiagram g_Copied;

CChordPreview* makeBoard(QWidget* parent)
{
    auto* board = new CChordPreview(parent);
    board->setObjectName("1088");
    board->SetColours(kEditorGrid, kEditorMarks);
    board->setMinimumSize(200, 200);
    board->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return board;
}

} // namespace

// ---- The Frets page ---------------------------------------------------------------------

CChordFretsPage::CChordFretsPage(GuitarChord& chord, int& flags, std::function<void()> changed,
                                 QWidget* parent)
    : QWidget(parent), m_Chord(chord), m_nFlags(flags), m_changed(std::move(changed))
{
    g_nTool = kDotTool;
    m_pGrid = new QComboBox(this);
    m_pGrid->setObjectName("1136");
    for (const std::uint8_t grid : kGrids)
        m_pGrid->addItem(QString("%1 × %2").arg(grid >> 4).arg((grid & 0x0f) - 1));
    m_pPosition = new QComboBox(this);
    m_pPosition->setObjectName("1137");
    for (const std::uint8_t position : kPositions)
        m_pPosition->addItem(position == 1 ? tr("Open") : QString("%1 Fr").arg(position));
    m_pBoard = makeBoard(this);
    m_pLabel = new QLineEdit(this);
    m_pLabel->setObjectName("1152");
    m_pLabel->setReadOnly(true);

    struct Button {
        int id;
        ChordToolImage image;
        int tip;
    };
    // The order matters: the first three become m_apTools, with ids counting up from kDotTool, and
    // the last three are connected below by their place in the array.
    const Button buttons[] = {
        {kDotTool, ChordToolImage::Dot, IDS_STRING_MARKER},
        {kCrossTool, ChordToolImage::Cross, IDS_MUTE_MARKER},
        {kBarreTool, ChordToolImage::Barre, IDS_BARRE_MARKER},
        {1027, ChordToolImage::Clear, IDS_CLEAR_ALL},
        {1028, ChordToolImage::Copy, IDS_COPY},
        {1029, ChordToolImage::Paste, IDS_PASTE},
    };
    auto* tools = new QHBoxLayout;
    std::array<QPushButton*, 6> made{};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        auto* button = new QPushButton(ChordToolIcon(buttons[i].image), QString(), this);
        button->setObjectName(QString::number(buttons[i].id));
        button->setToolTip(UiText(buttons[i].tip));
        // Only the tools stay pressed. The test relies on the ids of Clear, Copy and Paste being
        // greater than kBarreTool.
        button->setCheckable(buttons[i].id <= kBarreTool);
        tools->addWidget(button);
        made[i] = button;
    }
    tools->addStretch();
    for (int i = 0; i < 3; ++i) {
        m_apTools[i] = made[static_cast<std::size_t>(i)];
        const int id = kDotTool + i;
        connect(m_apTools[i], &QPushButton::clicked, this, [this, id] { SelectTool(id); });
    }
    m_pPaste = made[5];
    connect(made[3], &QPushButton::clicked, this, [this] {
        // Only the string words are cleared; the grid and the position stay.
        std::fill(std::begin(m_Chord.m_awStrings), std::end(m_Chord.m_awStrings), 0);
        changedChord();
    });
    connect(made[4], &QPushButton::clicked, this, [this] {
        // The label is not copied. A chord with grid 0 counts as nothing copied and leaves Paste
        // disabled.
        g_Copied = {m_Chord.m_bGrid, m_Chord.m_bPosition, {}};
        std::copy(std::begin(m_Chord.m_awStrings), std::end(m_Chord.m_awStrings),
                  g_Copied.strings.begin());
        m_pPaste->setEnabled(g_Copied.grid != 0);
    });
    connect(m_pPaste, &QPushButton::clicked, this, [this] {
        // The chord keeps its label, but the position byte is replaced whole, including the bits
        // outside kPositionMask.
        m_Chord.m_bGrid = g_Copied.grid;
        m_Chord.m_bPosition = g_Copied.position;
        std::copy(g_Copied.strings.begin(), g_Copied.strings.end(), m_Chord.m_awStrings);
        changedChord();
    });
    // activated() is sent for a user's choice only, so the index that Refresh() sets doesn't come
    // back here as an edit.
    connect(m_pGrid, &QComboBox::activated, this, [this](int item) {
        m_Chord.m_bGrid = kGrids[static_cast<std::size_t>(std::max(item, 0))];
        changedChord();
    });
    connect(m_pPosition, &QComboBox::activated, this, [this](int item) {
        if (item < 0)
            return;
        // Only the position bits are replaced; the other bits of the byte survive.
        m_Chord.m_bPosition = static_cast<std::uint8_t>((m_Chord.m_bPosition & ~kPositionMask) |
                                                        kPositions[static_cast<std::size_t>(item)]);
        changedChord();
    });
    m_pBoard->m_onPress = [this](QMouseEvent& event) { press(event); };
    m_pBoard->m_onMove = [this](QMouseEvent& event) { move(event); };
    m_pBoard->m_onRelease = [this](QMouseEvent& event) { release(event); };
    // The board points at the chord being edited, so later edits need just a repaint.
    m_pBoard->SetChord(&m_Chord, 100);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Strings × Frets:"), this), 0, 0);
    grid->addWidget(m_pGrid, 0, 1);
    grid->addWidget(new QLabel(tr("Position Selector:"), this), 1, 0);
    grid->addWidget(m_pPosition, 1, 1);
    grid->addLayout(tools, 2, 0, 1, 2);
    grid->addWidget(m_pBoard, 3, 0, 1, 2);
    grid->addWidget(m_pLabel, 4, 0, 1, 2);
    grid->setRowStretch(3, 1);
    // A diagram copied in an earlier sheet can be pasted at once.
    m_pPaste->setEnabled(g_Copied.grid != 0);
    SelectTool(kDotTool);
    Refresh();
}

int CChordFretsPage::PresentTool()
{
    return g_nTool;
}

// Also called with the present tool, to bring its cursor back after a right click or a barre drag.
void CChordFretsPage::SelectTool(int tool)
{
    g_nTool = tool;
    // A click on the tool already chosen releases its checkable button; setting all three states
    // here presses it again.
    for (int i = 0; i < 3; ++i)
        m_apTools[i]->setChecked(kDotTool + i == tool);
    const ChordToolImage image = tool == kCrossTool   ? ChordToolImage::Cross
                                 : tool == kBarreTool ? ChordToolImage::Barre
                                                      : ChordToolImage::Dot;
    m_pBoard->setCursor(ChordToolCursor(image));
}

void CChordFretsPage::Refresh()
{
    const QSignalBlocker gridBlock(m_pGrid);
    const QSignalBlocker positionBlock(m_pPosition);
    const auto grid = std::find(kGrids.begin(), kGrids.end(), m_Chord.m_bGrid);
    // A grid that is not in the list shows as an empty box and the chord is left alone; the
    // position below is treated likewise.
    m_pGrid->setCurrentIndex(grid == kGrids.end() ? -1 : static_cast<int>(grid - kGrids.begin()));
    const auto position =
        std::find(kPositions.begin(), kPositions.end(), m_Chord.m_bPosition & kPositionMask);
    m_pPosition->setCurrentIndex(
        position == kPositions.end() ? -1 : static_cast<int>(position - kPositions.begin()));
    m_pLabel->setText(QString::fromStdString(ComposeLabel(m_Chord, m_nFlags)));
    m_pBoard->update();
}

// Turns a point on the board into a string and a row, both from 0, or nothing when it lies off the
// board or no grid can be drawn. Points beside the grid count for the nearest string or row.
std::optional<std::pair<int, int>> CChordFretsPage::HitTest(QPoint point) const
{
    if (!m_pBoard->rect().contains(point))
        return std::nullopt;
    const auto grid = m_pBoard->GetGridRect();
    if (!grid)
        return std::nullopt;
    const LRect& r = grid->m_rcGrid;
    // Half a column is added so that the nearest string wins: with columns of 20 pixels and the
    // left edge at 30, x = 45 gives (10 + 15) / 20 = 1.
    const int string = (grid->m_nColumn / 2 + point.x() - r.left) / grid->m_nColumn;
    // A whole row is added so that row 0 is the strip above the grid. With rows of 25 pixels, a
    // point 10 above the top gives 15 / 25 = 0 and one 10 below gives 35 / 25 = 1.
    const int row = (grid->m_nRow + point.y() - r.top) / grid->m_nRow;
    return std::pair{std::clamp(string, 0, ChordStringCount(m_Chord) - 1),
                     std::clamp(row, 0, ChordGridLines(m_Chord) - 1)};
}

void CChordFretsPage::press(QMouseEvent& event)
{
    const auto hit = HitTest(event.position().toPoint());
    // The right button clears the mark of the string under it, whichever tool is chosen.
    if (event.button() == Qt::RightButton) {
        m_pBoard->setCursor(Qt::ArrowCursor);
        if (hit)
            ClearStringMark(m_Chord, hit->first);
        changedChord();
        SelectTool(g_nTool);
        return;
    }
    if (event.button() != Qt::LeftButton || !hit)
        return;
    const auto [string, row] = *hit;
    // Crosses stand only above the nut.
    if (g_nTool == kCrossTool && row > 0)
        SelectTool(kDotTool);
    if (g_nTool == kBarreTool) {
        // A start of 0 or more marks a drag in progress; move() and release() do nothing while it
        // is negative.
        m_nBarreStart = string;
        SetBarreStart(m_Chord, string, row);
        m_pBoard->setCursor(ChordToolCursor(ChordToolImage::BarreDrag));
    } else {
        // A cross click below the nut has switched the tool by now, so that same click sets a dot.
        SetStringMark(m_Chord, string, row, g_nTool == kCrossTool ? kMarkCross : kMarkDot);
    }
    changedChord();
}

// Stretches the barre while it is dragged. Only the horizontal position counts; it is clamped to
// the outer strings, and a string left of the start is ignored, so a barre runs from left to
// right.
void CChordFretsPage::move(QMouseEvent& event)
{
    if (m_nBarreStart < 0)
        return;
    const auto grid = m_pBoard->GetGridRect();
    if (!grid)
        return;
    const int x = event.position().toPoint().x();
    const int string = std::clamp((grid->m_nColumn / 2 + x - grid->m_rcGrid.left) / grid->m_nColumn,
                                  0, ChordStringCount(m_Chord) - 1);
    if (string < m_nBarreStart)
        return;
    // The start string's word tells whether SetBarreEnd() changed anything, which saves needless
    // repaints. The sheet hears of the new end at release.
    const std::uint16_t before = m_Chord.m_awStrings[m_nBarreStart];
    SetBarreEnd(m_Chord, m_nBarreStart, string);
    if (m_Chord.m_awStrings[m_nBarreStart] != before)
        m_pBoard->update();
}

void CChordFretsPage::release(QMouseEvent& event)
{
    if (m_nBarreStart < 0 || event.button() != Qt::LeftButton)
        return;
    // The drag ends first, so that further moves no longer stretch the barre. Unfinished barres
    // are dropped before changedChord() shows and reports the chord.
    m_nBarreStart = -1;
    SelectTool(kBarreTool);
    DropUnfinishedBarres(m_Chord);
    changedChord();
}

// Brings the page's own controls up to date before the owner's callback, which may be empty, is
// told.
void CChordFretsPage::changedChord()
{
    Refresh();
    if (m_changed)
        m_changed();
}

// ---- The sheet ------------------------------------------------------------------------------

CGuchEditSheet::CGuchEditSheet(int captionId, const GuitarChord& chord, int flags,
                               ChordLibrary* library, QWidget* parent)
    : QDialog(parent), m_Chord(chord), m_nFlags(flags), m_pLibrary(library)
{
    setWindowTitle(UiText(captionId));
    setSizeGripEnabled(true);
    m_pTabs = new QTabWidget(this);
    if (m_pLibrary != nullptr) {
        auto* page = new QWidget(m_pTabs);
        m_pLabel = new CChordLabelPanel(m_Chord, m_nFlags, page);
        m_pLabelPreview = makeBoard(page);
        m_pLabelPreview->SetChord(&m_Chord, 100);
        auto* layout = new QHBoxLayout(page);
        layout->addWidget(m_pLabel);
        layout->addWidget(m_pLabelPreview, 1);
        m_pLabel->m_onLabelChanged = [this](bool) { ChordChanged(); };
        m_pTabs->addTab(page, tr("Label"));
    }
    // The page works on the sheet's chord and flags by reference, so nothing has to be copied back
    // from it.
    m_pFrets = new CChordFretsPage(
        m_Chord, m_nFlags, [this] { ChordChanged(); }, m_pTabs);
    m_pTabs->addTab(m_pFrets, tr("Frets"));
    // Each page shows the chord as the other left it.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this] {
        m_pFrets->Refresh();
        if (m_pLabel != nullptr) {
            m_pLabel->Fill();
            m_pLabelPreview->update();
        }
    });
    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs, 1);
    layout->addWidget(m_pButtons);
    // With a library, accepted() stays unconnected: Add appends and leaves the sheet open for more
    // chords, and Done ends it as rejected. The caller therefore goes by Appended() instead of the
    // result.
    if (m_pLibrary != nullptr) {
        OkButton()->setText(UiText(IDS_ADD));
        CancelButton()->setText(UiText(IDS_DONE));
        connect(OkButton(), &QPushButton::clicked, this, [this] { add(); });
    } else {
        connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    }
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Sets the first state of the Add button, so it has to come after the button box is made.
    ChordChanged();
    // The sheet is never made smaller than it opens.
    setMinimumSize(sizeHint().expandedTo(QSize(256, 256)));
}

CGuchEditSheet::~CGuchEditSheet() = default;

QPushButton* CGuchEditSheet::OkButton() const
{
    return m_pButtons->button(QDialogButtonBox::Ok);
}

QPushButton* CGuchEditSheet::CancelButton() const
{
    return m_pButtons->button(QDialogButtonBox::Cancel);
}

// Add is enabled only while the library lacks this exact chord, which keeps the button from adding
// it twice.
void CGuchEditSheet::ChordChanged()
{
    if (m_pLabelPreview != nullptr)
        m_pLabelPreview->update();
    if (m_pLibrary != nullptr)
        OkButton()->setEnabled(m_pLibrary->FindExact(m_Chord) < 0);
}

void CGuchEditSheet::add()
{
    // A chord whose label composes to nothing is not added.
    const std::string label = ComposeLabel(m_Chord, m_nFlags);
    if (label.empty() || m_pLibrary == nullptr)
        return;
    // A further chord with the same label becomes another variant, but only after the user agrees;
    // any answer except Yes leaves the library unchanged.
    if (m_pLibrary->FindLabel(m_Chord, 0) >= 0) {
        platform::Message question;
        question.textId = IDS_CHORD_EXISTS;
        question.buttons = platform::MsgButtons::YesNo;
        question.icon = platform::MsgIcon::Question;
        question.args = {label};
        if (platform::ShowMessage(question) != platform::MsgAnswer::Yes)
            return;
    }
    m_pLibrary->AppendChord(m_Chord);
    ++m_nAppended;
    // The library now holds the chord, so this disables Add before the "Ready" box opens.
    ChordChanged();
    CChordPauseDlg::Pause(kAddedPause, this);
}
