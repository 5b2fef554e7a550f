/*
 * Builds the playback console window and ties its controls to the current MIDI document.
 * Initialise creates the controls and panels, then RefreshAll fills them from the document and
 * builds the track pane; most methods need Initialise to have run. Scroll and click handlers
 * change the document, send it packed timer messages and then redraw the control from the result,
 * while OnControlsNotify and OnPlayPosition bring changes the other way. Tempo is held in beats a
 * minute in m_dBeatTempo and converted to quarters for the document and to a display number for
 * the label. The window's corner is kept in globals that outlive the console.
 */
#include "midi/console/playback_console.h"

#include "midi/console/bitmap_buttons.h"
#include "midi/console/console_images.h"
#include "midi/console/console_resource_cache.h"
#include "midi/console/console_track_pane.h"
#include "midi/console/dialog_units.h"
#include "midi/console/mc_combo_box.h"
#include "midi/console/mc_scroll_bar.h"
#include "midi/playback/bound_score.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/instrument_settings_dlg.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/midi_device_combo.h"
#include "midi/playback/output_device_table.h"
#include "midi/sequence/time_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

// The console's top left corner, packed by positionOf. It has a meaning only while
// g_bConsolePositionKept is true.
std::int32_t g_ConsolePosition = 0;
// Play position updates still to be passed over after a thumb drag; see OnPlayPosition.
int g_ConsolePositionSkip = 0;
bool g_bConsolePositionKept = false;

using namespace console_images;

namespace
{
constexpr int kConsoleWidthDlu = 420;
constexpr int kConsoleHeightDlu = 390;
constexpr int kConsoleButtonMask = 20804;
// Limits of the tempo as displayed, not of the quarter tempo: the tempo bar's range and the clamp
// in OnTempoScroll both use them.
constexpr int kTempoMin = 20;
constexpr int kTempoMax = 300;
// The all-ports entry of the port list.
constexpr int kAllPorts = 255;
// A file's tempo of 0 microseconds a quarter reads as 120 a minute.
constexpr std::uint32_t kDefaultTempo = 500000;
// The console never grows below this screen row.
constexpr int kLowestBottom = 1024;
// The text colour is the button text lightened, the background the panel
// colour darkened.
constexpr int kTextLighter = 75;
constexpr int kBackgroundDarker = -60;
// Pixels at the top and bottom edges that size the console.
constexpr int kSizingEdge = 4;
// Timer-library commands.
constexpr std::uint32_t kCmdTransposition = 0x82;
constexpr std::uint32_t kCmdLeftVolume = 0x83;
constexpr std::uint32_t kCmdRightVolume = 0x84;
constexpr std::uint32_t kCmdPortVolume = 0x85;
constexpr std::uint32_t kCmdTempo = 0x89;
constexpr std::uint32_t kCmdDefault = 0x98;

// Pixels a label keeps beyond its text's advance.
constexpr int kLabelSlack = 2;

// Positions and sizes are in dialog units and become pixels in Initialise through dlg.
struct TemplateItem {
    int nId;
    const char* pszText;
    int x, y, w, h;
    Qt::Alignment alignment;
    bool bHidden;
    // The widest text the label shows later; null: its first text.
    const char* pszWidest = nullptr;
};

// The console's labels and headers (dialog units).
constexpr TemplateItem kLabels[] = {
    {1117, "General Volume:", 10, 7, 56, 8, Qt::AlignLeft, false},
    {1118, "100%", 136, 7, 19, 8, Qt::AlignLeft, false},
    {1119, "of MIDI port:", 156, 7, 44, 8, Qt::AlignRight, false},
    {1121, "General transposition by:", 6, 29, 78, 8, Qt::AlignRight, false},
    {1122, "halftones", 114, 29, 30, 8, Qt::AlignLeft, false},
    {1124, "Tempo:", 150, 29, 25, 8, Qt::AlignRight, false},
    {1125, "00", 239, 29, 12, 8, Qt::AlignLeft, false, "300"},
    {1127, "Measure/Beat:", 262, 4, 48, 8, Qt::AlignLeft, false},
    {1128, "0 : 0", 317, 4, 30, 8, Qt::AlignRight, false},
    {1129, "Track", 4, 50, 20, 8, Qt::AlignLeft, false},
    {1130, "Voice", 25, 50, 19, 8, Qt::AlignRight, false},
    {1131, "Part Name", 48, 50, 34, 8, Qt::AlignRight, false},
    {1132, "Chan/Port/Lock", 100, 50, 54, 8, Qt::AlignHCenter, false},
    {21031, "Instrument...", 162, 50, 40, 8, Qt::AlignLeft, true},
    {1134, "Mute", 218, 50, 16, 10, Qt::AlignRight, false},
    {1135, "Solo", 237, 50, 16, 10, Qt::AlignLeft, false},
    {1136, "Volume", 259, 50, 28, 10, Qt::AlignHCenter, false},
    {1137, "Pan", 330, 50, 20, 10, Qt::AlignHCenter, false},
    {1138, "Transp.", 378, 50, 25, 8, Qt::AlignHCenter, false},
};

// The painted panels (dialog units): volume and port, transposition,
// tempo, position and transport, Close and Default, the header strip.
constexpr std::array<std::array<int, 5>, 6> kPanels{{
    {1116, 3, 3, 252, 18},
    {1120, 3, 24, 143, 21},
    {1123, 149, 24, 106, 21},
    {1126, 258, 3, 94, 42},
    {1140, 355, 3, 61, 42},
    {1139, 3, 48, 414, 13},
}};

// Turns quarters a minute into beats a minute, where the beat is 1 / 2^power of a whole note. 120
// quarters are 240 eighths (power 3) or 60 halves (power 1).
int beatTempoOf(int quarter, int power)
{
    return power >= 2 ? quarter << (power - 2) : quarter >> (2 - power);
}

// The casts to 16 signed bits bring back negative co-ordinates, which occur on a screen left of or
// above the primary one. The corner (-10, 20) is packed as 0x0014FFF6 and unpacks to the same
// values.
QPoint cornerOf(std::int32_t position)
{
    return {static_cast<std::int16_t>(position & 0xFFFF),
            static_cast<std::int16_t>(static_cast<std::uint32_t>(position) >> 16)};
}

std::int32_t positionOf(QPoint corner)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(corner.y() & 0xFFFF) << 16 |
                                     static_cast<std::uint32_t>(corner.x() & 0xFFFF));
}

// L or R: a double click chooses that side alone (the click before it has
// toggled the check already, and the double click does not toggle again).
class CSideCheckBox : public QCheckBox
{
public:
    CSideCheckBox(const QString& text, QWidget* parent, std::function<void()> doubleClicked)
        : QCheckBox(text, parent), m_fnDoubleClicked(std::move(doubleClicked))
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_fnDoubleClicked();
    }

private:
    std::function<void()> m_fnDoubleClicked;
};
} // namespace

// Adds the amount to the three channels alike and stops at 0 and 255: 240 lightened by 75 becomes
// 255.
QColor CPlaybackConsole::AdjustColor(QColor colour, int amount)
{
    return {std::clamp(colour.red() + amount, 0, 255), std::clamp(colour.green() + amount, 0, 255),
            std::clamp(colour.blue() + amount, 0, 255)};
}

// Makes no controls; Initialise must run before the window is used. Closing does not delete the
// object, so its owner can show it again.
CPlaybackConsole::CPlaybackConsole(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("PLAYBACK CONSOLE"));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CPlaybackConsole::~CPlaybackConsole() = default;

QRect CPlaybackConsole::dlg(int x, int y, int width, int height) const
{
    return DialogUnits(font()).ToPixels(x, y, width, height);
}

QLabel* CPlaybackConsole::addLabel(int id, const char* text, const QRect& rect,
                                   Qt::Alignment alignment, bool hidden, const char* widest)
{
    auto* label = new QLabel(QString::fromUtf8(text), this);
    // Dialog units follow the font's average letter, which a text with wide
    // letters outgrows: the label grows away from the side it is aligned to
    // (not past the window's left) rather than cut its text.
    // What the window's left edge refuses goes to the other side.
    QRect place = rect;
    const QFontMetrics metrics = label->fontMetrics();
    // Measures the widest text to come as well, since the label is not resized when its text
    // changes.
    const int needed = std::max(metrics.horizontalAdvance(label->text()),
                                widest != nullptr ? metrics.horizontalAdvance(widest) : 0);
    const int extra = needed + kLabelSlack - place.width();
    if (extra > 0) {
        const int leftward = (alignment & Qt::AlignRight) != 0     ? extra
                             : (alignment & Qt::AlignHCenter) != 0 ? extra / 2
                                                                   : 0;
        // A right-aligned label at x = 4 that lacks 10 pixels grows 4 to the left and the other 6
        // to the right. A centred one would take 5 on either side, if it has that much room on the
        // left.
        const int left = std::min(place.left(), leftward);
        place.adjust(-left, 0, extra - left, 0);
    }
    label->setGeometry(place);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setVisible(!hidden);
    m_aControls[id] = label;
    return label;
}

// Gives null for an id that was not registered, which includes all ids before Initialise. The text
// getters below use the result unchecked, so they need the labels to exist.
QWidget* CPlaybackConsole::Control(int id) const
{
    const auto found = m_aControls.find(id);
    return found != m_aControls.end() ? found->second : nullptr;
}

// An id that is none of the first three gives Record.
CStateBitmapButton& CPlaybackConsole::Button(int id) const
{
    switch (id) {
    case kIdcRewind:
        return *m_pRewind;
    case kIdcStop:
        return *m_pStop;
    case kIdcPlay:
        return *m_pPlay;
    default:
        return *m_pRecord;
    }
}

QString CPlaybackConsole::TempoText() const
{
    return static_cast<QLabel*>(Control(kIdcTempoText))->text();
}

QString CPlaybackConsole::PositionText() const
{
    return static_cast<QLabel*>(Control(kIdcPositionText))->text();
}

QString CPlaybackConsole::VolumeText() const
{
    return static_cast<QLabel*>(Control(kIdcVolumeText))->text();
}

// To be called once, as it creates all child widgets. The order counts: bars copy the panel
// colour, panels need their pixel rectangles before LayoutPanels, and RefreshAll comes last
// because it uses the controls and the margin LayoutPanels sets.
void CPlaybackConsole::Initialise(const QRect& centreOn)
{
    const QRect size = dlg(0, 0, kConsoleWidthDlu, kConsoleHeightDlu);
    resize(size.width(), size.height());
    if (centreOn.isValid())
        move(centreOn.center() - QPoint(width() / 2, height() / 2));
    // The corner kept for the run wins, one pixel less high. Until the
    // console was moved or placed, it stays centred, clear of the menus.
    if (g_bConsolePositionKept)
        move(cornerOf(g_ConsolePosition));
    resize(width(), height() - 1);

    m_PanelColour = palette().color(QPalette::Button);
    m_TextColour = AdjustColor(palette().color(QPalette::ButtonText), kTextLighter);
    m_BackgroundColour = AdjustColor(m_PanelColour, kBackgroundDarker);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, m_TextColour);
    setPalette(colours);
    for (const TemplateItem& item : kLabels)
        addLabel(item.nId, item.pszText, dlg(item.x, item.y, item.w, item.h), item.alignment,
                 item.bHidden, item.pszWidest);
    if (const QCursor* hand = TheConsoleResources().GetCursor(kHandCursor))
        Control(kIdcInstrumentLink)->setCursor(*hand);
    for (const auto& panel : kPanels)
        m_aPanels[panel[0]] = dlg(panel[1], panel[2], panel[3], panel[4]);

    // Returns the pointer with its own type, so the position bar keeps its large-range interface.
    // The geometry is set before the bitmaps because SetBitmaps sizes the thumb from the bar; the
    // range and position follow in RefreshAll.
    const auto makeBar = [this](int id, const QRect& rect, auto* bar) {
        bar->setGeometry(rect);
        bar->SetBitmaps(kBarTrack, kBarThumb,
                        QRect(kBarInset, 0, rect.width() - 2 * kBarInset, rect.height()),
                        kBarTrackMask, kBarThumbMask);
        bar->m_BackgroundColour = m_PanelColour;
        m_aControls[id] = bar;
        return bar;
    };
    m_pVolumeBar =
        makeBar(kIdcVolumeBar, dlg(67, 7, 65, 10), new CMCScrollBar(this, kIdcVolumeBar));
    m_pVolumeBar->m_fnScroll = [this](int code, int position) { OnVolumeScroll(code, position); };
    m_pTempoBar = makeBar(kIdcTempoBar, dlg(178, 28, 59, 10), new CMCScrollBar(this, kIdcTempoBar));
    m_pTempoBar->m_fnScroll = [this](int code, int position) { OnTempoScroll(code, position); };
    m_pPositionBar = makeBar(kIdcPositionBar, dlg(262, 14, 85, 10),
                             new CLargeRangeScrollBar(this, kIdcPositionBar));
    m_pPositionBar->m_fnScroll = [this](int code, int position) {
        OnPositionScroll(code, position);
    };

    struct ButtonPlace {
        CStateBitmapButton** ppButton;
        int nId;
        int x;
        std::array<int, 6> anImages;
    };
    const ButtonPlace buttons[] = {
        {&m_pRewind, kIdcRewind, 262, {20792, 20793, 0, 0, 0, 0}},
        {&m_pStop, kIdcStop, 284, {20800, 20803, 20801, 20802, 0, 0}},
        {&m_pPlay, kIdcPlay, 306, {20794, 20797, 20795, 20796, 20798, 20799}},
        {&m_pRecord, kIdcRecord, 328, {20805, 20808, 20806, 20807, 0, 0}},
    };
    for (const ButtonPlace& place : buttons) {
        auto* button = new CStateBitmapButton(this, place.nId);
        QRect rect = dlg(place.x, 28, 19, 15);
        // Record is hidden, so half a button to the right brings the other three near the middle
        // of their panel: units 262 to 325 become about 271 to 334 in a panel listed as 258 to
        // 352.
        rect.translate(rect.width() / 2, 0);
        button->setGeometry(rect);
        const auto& i = place.anImages;
        button->SetBitmaps(i[0], i[1], i[2], i[3], i[4], i[5]);
        button->SetMask(kConsoleButtonMask);
        button->m_fnClicked = [this](int id) { OnTransport(id); };
        button->setVisible(place.nId != kIdcRecord);
        *place.ppButton = button;
        m_aControls[place.nId] = button;
    }

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setGeometry(dlg(361, 9, 50, 14));
    QObject::connect(close, &QPushButton::clicked, this, [this] { OnCloseConsole(); });
    m_aControls[kIdcClose] = close;
    auto* defaults = new QPushButton(QStringLiteral("Default"), this);
    defaults->setGeometry(dlg(361, 25, 50, 14));
    QObject::connect(defaults, &QPushButton::clicked, this, [this] { OnDefault(); });
    m_aControls[kIdcDefault] = defaults;
    auto* instrument = new QPushButton(QStringLiteral("Set Instrument ..."), this);
    instrument->setGeometry(dlg(160, 49, 56, 10));
    QObject::connect(instrument, &QPushButton::clicked, this, [this] { OnSetInstrument(); });
    m_aControls[kIdcSetInstrument] = instrument;

    // Hidden until a port whose device has side volumes is chosen.
    auto* left = new CSideCheckBox(QStringLiteral("L"), this, [this] { OnSideDoubleClicked(true); });
    left->setGeometry(dlg(218, 7, 16, 8));
    left->hide();
    // Qt emits clicked for the user's clicks but not for setChecked, so ShowGeneralVolume can set
    // the boxes without running this handler again.
    QObject::connect(left, &QCheckBox::clicked, this, [this] { OnSideClicked(true); });
    auto* right = new CSideCheckBox(QStringLiteral("R"), this, [this] { OnSideDoubleClicked(false); });
    right->setGeometry(dlg(234, 7, 16, 8));
    right->hide();
    QObject::connect(right, &QCheckBox::clicked, this, [this] { OnSideClicked(false); });
    m_pLeft = left;
    m_pRight = right;
    m_aControls[kIdcLeft] = m_pLeft;
    m_aControls[kIdcRight] = m_pRight;

    // Cuts a rectangle to two thirds of its height and centres it in the old one: 24 pixels become
    // 16, starting 4 lower.
    const auto shrunk = [](QRect rect) {
        const int height = rect.height() * 2 / 3;
        return QRect(rect.left(), rect.top() + (rect.height() - height) / 2, rect.width(), height);
    };
    m_pTransposeList = new QComboBox(this);
    m_pTransposeList->setGeometry(shrunk(dlg(88, 27, 20, 12)));
    m_pTransposeCombo = CMCComboBox::ReplaceDlgItem(*m_pTransposeList, kIdcTransposeList);
    m_pTransposeCombo->m_LabelBrush = m_PanelColour;
    m_pTransposeCombo->m_fnSelChange = [this](int /*id*/) { OnGeneralTransposition(); };
    m_aControls[kIdcTransposeList] = m_pTransposeCombo;
    // The standard list stays behind the custom combo, because it can tell which device an entry
    // stands for. Code that asks it for the device must first copy the combo's selection to it.
    m_pPortList = new CMidiDeviceCombo(this);
    m_rcPortCombo = shrunk(dlg(205, 5, 44, 12));
    m_pPortList->setGeometry(m_rcPortCombo);
    m_pPortList->Create(kAllPorts, false, true, false);
    m_pPortCombo = CMCComboBox::ReplaceDlgItem(*m_pPortList, kIdcPortList);
    m_pPortCombo->m_LabelBrush = m_PanelColour;
    m_pPortCombo->m_fnSelChange = [this](int /*id*/) { ShowGeneralVolume(); };
    m_aControls[kIdcPortList] = m_pPortCombo;

    // The margin and minimum height must be known before RefreshAll builds the track pane.
    LayoutPanels();
    RefreshAll();
}

// Lines the panels up with one margin, the volume panel's top. QRect's right and bottom are
// inclusive, hence the + 1: with a margin of 5, a panel ending at row 34 puts the next at row 40.
// Later panels read edges set earlier, so the order matters. Setting an edge leaves the opposite
// one in place and so changes the panel's size.
void CPlaybackConsole::LayoutPanels()
{
    const int m = m_aPanels[1116].top();
    m_nMargin = m;
    QRect& volume = m_aPanels[1116];
    volume.setLeft(m);
    volume.setTop(m);
    QRect& transposition = m_aPanels[1120];
    transposition.setLeft(volume.left());
    transposition.setTop(volume.bottom() + 1 + m);
    QRect& tempo = m_aPanels[1123];
    tempo.setLeft(transposition.right() + 1 + m);
    tempo.setRight(volume.right());
    tempo.setTop(transposition.top());
    tempo.setBottom(transposition.bottom());
    QRect& position = m_aPanels[1126];
    position.setLeft(volume.right() + 1 + m);
    position.setTop(volume.top());
    position.setBottom(transposition.bottom());
    QRect& buttons = m_aPanels[1140];
    buttons.setLeft(position.right() + 1 + m);
    buttons.setRight(width() - m - 1);
    buttons.setTop(volume.top());
    buttons.setBottom(transposition.bottom());
    QRect& strip = m_aPanels[1139];
    strip.setLeft(m);
    strip.setRight(width() - m - 1);
    strip.setTop(transposition.bottom() + 1 + m);
    // The console can shrink until the header strip and the track pane are out of sight, but not
    // into the upper panels.
    m_nMinimumHeight = strip.top();
    // Only the height changes: the panels and the rows keep their width.
    setFixedWidth(width());
    setMinimumHeight(m_nMinimumHeight);
}

// A bound document in 2/2 shows its tempo doubled: 60 half notes a minute appear as 120. The
// active player's time signature counts while there is one, the file's otherwise. ShowTempo
// multiplies by this factor and SetTempo divides by it, so both must see the same value.
double CPlaybackConsole::GetTempoDisplayFactor() const
{
    const CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr || !doc->IsBound())
        return 1.0;
    const bool active = doc->GetPlayer().IsActive();
    const int numerator = active ? doc->m_bNumerator : doc->m_bFileNumerator;
    const int power = active ? doc->m_bDenominatorPower : doc->m_bFileDenominatorPower;
    return numerator == 2 && power == 1 ? 2.0 : 1.0;
}

void CPlaybackConsole::applyTransportState()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    const CMidiPlayer& player = doc->GetPlayer();
    // A paused player still counts as active, so playing and paused exclude each other and both
    // are false when stopped. Stop shows 1 in either case; Play shows 2, 1 or 0 for playing,
    // paused and stopped.
    m_bPlaying = player.IsActive() && !player.IsPaused();
    m_bPaused = player.IsActive() && player.IsPaused();
    m_pStop->SetState(m_bPlaying || m_bPaused ? 1 : 0);
    m_pPlay->SetState(m_bPlaying ? 2 : (m_bPaused ? 1 : 0));
    m_pRecord->SetState(0);
}

// INT_MAX marks a value that is not set. Without a start the range begins at 0, without an end it
// runs to the end of the sequence, and without a document it is 0 to 0.
void CPlaybackConsole::positionRange(std::int32_t& start, std::int32_t& end) const
{
    const CMidDoc* doc = GetCurrentMidiDoc();
    start = doc != nullptr && doc->m_nPlayRangeStart != INT_MAX ? doc->m_nPlayRangeStart : 0;
    end = doc != nullptr && doc->m_nPlayRangeEnd != INT_MAX ? doc->m_nPlayRangeEnd
          : doc != nullptr                                  ? doc->GetSequence().GetEndTime()
                                                            : 0;
}

void CPlaybackConsole::showPosition(std::int32_t tick)
{
    const CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    const std::string text = FormatMidiTime(*doc, tick, 32, 3, false);
    static_cast<QLabel*>(Control(kIdcPositionText))->setText(QString::fromStdString(text));
}

void CPlaybackConsole::RefreshAll()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    // While this is false moveEvent does not record the corner, so the moves made during the
    // refresh are not taken for the user's. It stays false when there is no document.
    m_bInitialised = false;
    if (doc == nullptr)
        return;
    applyTransportState();

    m_pTransposeCombo->ResetContent();
    // The list counts down from the highest value, so 0 is item kTransposeRange. That item is
    // selected when the document's transposition is not in the list.
    int selected = kTransposeRange;
    for (int t = kTransposeRange; t >= -kTransposeRange; --t) {
        const int index = m_pTransposeCombo->AddString(QString::asprintf("%d", t));
        m_pTransposeCombo->SetItemData(index, t);
        if (t == doc->m_nGeneralTransposition)
            selected = index;
    }
    m_pTransposeCombo->SetCurSel(selected);
    m_nGeneralTransposition = m_pTransposeCombo->GetItemData(selected);

    std::int32_t start = 0;
    std::int32_t end = 0;
    positionRange(start, end);
    // The range comes before the position: it sets the shift SetPos uses, and it does not place
    // the thumb by itself.
    m_pPositionBar->SetRange(start, end, false);
    const std::int32_t position = doc->m_nPlayPosition != INT_MAX ? doc->m_nPlayPosition : start;
    m_pPositionBar->SetPos(position, true);
    showPosition(position);

    // 4/4 stands unless GetTimeSigAt changes it.
    int numerator = 4;
    int power = 2;
    int clocks = 0;
    int thirtySeconds = 0;
    doc->GetSequence().GetTimeSigAt(*doc, numerator, power, clocks, thirtySeconds, position);
    std::uint32_t u = 0;
    doc->GetSequence().GetTempoAt(*doc, u, position);
    // Avoids a division by zero below.
    if (u == 0)
        u = kDefaultTempo;
    // A minute has 60000000 microseconds; adding half the divisor rounds to the nearest. 700000 a
    // quarter gives 60350000 / 700000 = 86, where plain division would give 85.
    const int quarter = static_cast<int>((u / 2 + 60000000u) / u);
    m_nDenominatorPower = power;
    // Kept apart from the current tempo so that OnDefault can return to it. It is set here and not
    // by later tempo changes.
    m_nDefaultBeatTempo = beatTempoOf(quarter, power);
    m_dBeatTempo = m_nDefaultBeatTempo;

    m_pTempoBar->SetRange(kTempoMin, kTempoMax, false);
    ShowTempo();
    m_pVolumeBar->SetRange(0, 100, false);
    m_pLeft->setChecked(true);
    m_pRight->setChecked(true);
    ShowGeneralVolume();
    checkShiftCtrl();

    // The largest rectangle the console may take: from its present top, or the work area's if that
    // is lower, down to the work area's bottom or row 1024, whichever comes first. BuildTrackPane
    // shortens it to fit the rows.
    QRect outer = geometry();
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    if (area.isValid()) {
        if (outer.top() < area.top())
            outer.moveTop(area.top());
        outer.setBottom(std::min(kLowestBottom, area.bottom()));
    }
    BuildTrackPane(outer);
    m_bInitialised = true;
}

// Sets the kept corner to 0, which unpacks to (0, 0), and marks it as kept. BuildTrackPane calls
// this just before it uses the corner, so the console then goes to the screen's origin.
void CPlaybackConsole::checkShiftCtrl()
{
    if (m_fnShiftCtrlHeld && m_fnShiftCtrlHeld()) {
        if (m_fnBeep)
            m_fnBeep();
        g_ConsolePosition = 0;
        g_bConsolePositionKept = true;
    }
}

// Replaces the track pane and fits the window's height to its rows. An invalid outer means the
// present geometry, so the console can then shrink to its rows but not grow. Pointers to the old
// pane or its rows are dead after this call.
void CPlaybackConsole::BuildTrackPane(const QRect& outer)
{
    const QRect g = outer.isValid() ? outer : geometry();
    delete m_pPane;
    const int top = Control(kIdcTrackHeader)->geometry().bottom() + 1 + DialogUnits(font()).Y(3);
    m_pPane = new CConsoleTrackPane(this);
    // The colour and the handlers are set before Build, so they are in place when the pane makes
    // its rows.
    m_pPane->m_TextColour = m_TextColour;
    m_pPane->m_fnHorizontalScroll = [this](int distance) { moveChildrenBy(distance); };
    m_pPane->m_fnMoveConsole = [this](QPoint distance) { move(pos() + distance); };
    m_pPane->m_fnGrowConsole = [this](int pitches) {
        resize(width(), height() + pitches * m_pPane->RowPitch());
    };
    m_pPane->m_fnChooseColour = m_fnChooseColour;
    m_pPane->m_fnEscape = [this] {
        if (m_fnHide)
            m_fnHide(false);
    };
    m_pPane->Build();
    m_pPlay->setFocus();
    const int fitted = m_pPane->FittedHeight();
    m_pPane->setGeometry(m_nMargin, top, width() - 2 * m_nMargin,
                         std::max(0, height() - m_nMargin - top));
    m_pPane->show();
    const int clientTop = g.top();
    // Room for the rows and the margin, but not past the outer rectangle. With the client top at
    // 100, the pane at 120, 400 pixels of rows and a margin of 5, the bottom is 625 and the
    // console 525 high.
    const int bottom = std::min(g.bottom() + 1, clientTop + top + fitted + m_nMargin);
    checkShiftCtrl();
    QRect next(g.left(), g.top(), g.width(), bottom - g.top());
    if (g_bConsolePositionKept)
        next.moveTopLeft(cornerOf(g_ConsolePosition));
    setGeometry(next);
    m_pPane->setGeometry(m_nMargin, top, width() - 2 * m_nMargin,
                         std::max(0, height() - m_nMargin - top));
}

// Brings the console up to date after a change elsewhere; other codes are ignored. Without a
// document nothing is touched and the old display stays.
void CPlaybackConsole::OnControlsNotify(int /*state*/, int code, int argument)
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    switch (code) {
    case 12:
        applyTransportState();
        break;
    case 14:
        BuildTrackPane();
        break;
    case 15:
        // The argument carries two numbers, one from bit 16 up and one in the low byte: 0x00030002
        // means 3 and 2. RemoveRow below takes the same form.
        if (m_pPane != nullptr)
            m_pPane->InsertRow(argument >> 16, argument & 0xFF);
        break;
    case 16:
        if (m_pPane != nullptr)
            m_pPane->RemoveRow(argument >> 16, argument & 0xFF);
        break;
    // Refreshes range, position and tempo together. The tempo uses the denominator stored by an
    // earlier refresh, since the time signature is not read here.
    case 17: {
        std::int32_t start = 0;
        std::int32_t end = 0;
        positionRange(start, end);
        m_pPositionBar->SetRange(start, end, false);
        const std::int32_t position =
            doc->m_nPlayPosition != INT_MAX ? doc->m_nPlayPosition : start;
        m_pPositionBar->SetPos(position, true);
        showPosition(position);
        std::uint32_t u = 0;
        doc->GetSequence().GetTempoAt(*doc, u, position);
        if (u == 0)
            u = kDefaultTempo;
        m_dBeatTempo = beatTempoOf(static_cast<int>((u / 2 + 60000000u) / u), m_nDenominatorPower);
        ShowTempo();
        break;
    }
    // A bound document with a pane loses just the rows of one track; otherwise the pane is built
    // anew.
    case 24:
        if (doc->IsBound() && m_pPane != nullptr)
            m_pPane->RemoveTrackRows(argument, 255);
        else
            BuildTrackPane();
        break;
    default:
        break;
    }
}

// Takes the tempo from the document's running time base and not from the sequence as RefreshAll
// does. A time base of 0 would divide by zero, so it leaves the display alone.
void CPlaybackConsole::RefreshTempo()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr || doc->m_wTimeBase == 0)
        return;
    const std::uint32_t tps = doc->m_wTimeBase;
    // A quarter is a fourth of a whole note, so its microseconds are ticks * 1000000 / 4 / time
    // base. With 1920 ticks and a time base of 960 that is 500000, or 120 quarters a minute.
    std::uint32_t u = (std::uint32_t{doc->m_wWholeNoteTicks} * 250000u + tps / 2) / tps;
    if (u == 0)
        u = kDefaultTempo;
    const std::uint32_t q = (u / 2 + 60000000u) / u;
    const int d = doc->m_bDenominatorPower;
    m_nDenominatorPower = d;
    // Beats longer than a quarter keep their fraction: 95 quarters are 47.5 half notes, which
    // doubles back to 95 in ShowTempo, where a shift would lose the half.
    m_dBeatTempo = d >= 2 ? static_cast<double>(q << (d - 2)) : q / std::pow(2.0, 2 - d);
    ShowTempo();
}

void CPlaybackConsole::ShowTempo()
{
    const int value = static_cast<int>(GetTempoDisplayFactor() * m_dBeatTempo + 0.5);
    static_cast<QLabel*>(Control(kIdcTempoText))->setText(QString::asprintf("%3d", value));
    m_pTempoBar->SetPos(value, true);
}

// Takes the tempo as displayed and undoes both conversions. In a bound 2/2 score 120 becomes 60
// half notes, then 120 quarters, then 500000 microseconds. The new tempo goes to the timer and to
// the document's time fields, but not into the sequence; OnTempoScroll and OnDefault do that.
void CPlaybackConsole::SetTempo(int value)
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    const double beat = value / GetTempoDisplayFactor();
    const int d = m_nDenominatorPower;
    const int rounded = static_cast<int>(std::lround(beat));
    const int n = d >= 2 ? rounded >> (d - 2) : rounded << (2 - d);
    // A quarter tempo of 0 has no microseconds a quarter.
    if (n <= 0)
        return;
    const std::uint32_t u =
        (static_cast<std::uint32_t>(n) / 2 + 60000000u) / static_cast<std::uint32_t>(n);
    const CMidiPlayer& player = doc->GetPlayer();
    // While playing, the second word is all ones. Otherwise it holds 0x80 in the top byte and the
    // position in the low 24 bits: the play position, else the range's start, with the player's
    // start offset added, or 0 if neither is set.
    std::uint32_t second = 0xFFFFFFFFu;
    if (!(player.IsActive() && !player.IsPaused())) {
        std::int32_t p = 0;
        if (doc->m_nPlayPosition != INT_MAX)
            p = player.GetStartOffset() + doc->m_nPlayPosition;
        else if (doc->m_nPlayRangeStart != INT_MAX)
            p = player.GetStartOffset() + doc->m_nPlayRangeStart;
        second = 0x80u << 24 | (static_cast<std::uint32_t>(p) & 0xFFFFFF);
    }
    doc->SendTimerMessage(kCmdTempo << 24 | (u & 0xFFFFFF), second);
    // The inverse of RefreshTempo. An SMPTE document keeps its time base and changes the ticks of
    // a whole note; others keep the ticks and change the time base: 1920 * 250000 / 500000 = 960.
    // The products are made in 64 bits because they can outgrow 32.
    if (doc->m_bSmpte)
        doc->m_wWholeNoteTicks =
            static_cast<std::uint16_t>((std::uint64_t{doc->m_wTimeBase} * u + 125000u) / 250000u);
    else
        doc->m_wTimeBase = static_cast<std::uint16_t>(
            (std::uint64_t{doc->m_wWholeNoteTicks} * 250000u + u / 2) / u);
    // The unrounded beat is kept, so the display returns the number asked for.
    m_dBeatTempo = beat;
    ShowTempo();
}

// Call it after a change, with the flag as it was before. A bound document that was unmodified
// becomes unmodified again, so moving a console control does not mark it. Unbound documents keep
// the mark.
void CPlaybackConsole::keepModifiedFlag(bool before) const
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc != nullptr && doc->IsBound() && !before)
        doc->SetModifiedFlag(false);
}

void CPlaybackConsole::OnTempoScroll(int code, int position)
{
    CMidDoc* doc = GetCurrentMidiDoc();
    // Lets the codes up to kScrollBottom through; kScrollEnd does nothing.
    if (doc == nullptr || code < 0 || code > 7)
        return;
    const bool before = doc->IsModified();
    // Steps start from the number the label shows, so one step changes the display by one whatever
    // the beat is.
    const int current = static_cast<int>(GetTempoDisplayFactor() * m_dBeatTempo + 0.5);
    int value = current;
    switch (code) {
    case kScrollLineUp:
        value -= 1;
        break;
    case kScrollLineDown:
        value += 1;
        break;
    case kScrollPageUp:
        value -= 10;
        break;
    case kScrollPageDown:
        value += 10;
        break;
    case kScrollThumbTrack:
    case kScrollThumbPosition:
        value = position;
        break;
    case kScrollTop:
        value = kTempoMin;
        break;
    case kScrollBottom:
        value = kTempoMax;
        break;
    default:
        break;
    }
    value = std::clamp(value, kTempoMin, kTempoMax);
    SetTempo(value);
    // During a drag just the sounding tempo follows. The sequence is written once, at the release
    // or on a step, with the quarter tempo worked out as in SetTempo.
    if (code != kScrollThumbTrack) {
        const int d = m_nDenominatorPower;
        const int rounded = static_cast<int>(std::lround(value / GetTempoDisplayFactor()));
        const int n = d >= 2 ? rounded >> (d - 2) : rounded << (2 - d);
        if (n > 0) {
            const std::uint32_t u =
                (static_cast<std::uint32_t>(n) / 2 + 60000000u) / static_cast<std::uint32_t>(n);
            doc->GetSequence().InsertMetaAt(*doc, u, 0, false, true, 0, 0, true);
            // The score's tempo is left alone while the player is active.
            if (!doc->GetPlayer().IsActive())
                doc->SetScoreTempo(n);
        }
    }
    keepModifiedFlag(before);
}

// Line codes move by one measure and page codes by eight, measured by the length of the measure
// the position is in. With 1920 ticks a measure, one step from 5000 goes to 6920. A drag shows the
// position in the label but does not move the player until the release.
void CPlaybackConsole::OnPositionScroll(int code, int position)
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr || code < 0 || code > 7)
        return;
    const bool before = doc->IsModified();
    std::int32_t start = 0;
    std::int32_t end = 0;
    positionRange(start, end);
    const std::int32_t current = m_pPositionBar->GetPos();
    if (code == kScrollThumbTrack) {
        // The thumb's positions arrive in the bar's shifted units: with shift 2, 250 stands for
        // tick 1000. GetPos already gives ticks.
        showPosition(position << m_pPositionBar->GetShift());
        m_bThumbDragging = true;
        return;
    }
    const CMeasureTable& measures = doc->GetMeasureTable();
    const int measure = measures.FindMeasure(current);
    // At least one tick, so a step still moves when no measure is found or its length is 0.
    const std::int32_t length =
        measure >= 0 ? std::max<std::int32_t>(1, measures.GetMeasureLength(measure)) : 1;
    std::int32_t next = current;
    switch (code) {
    case kScrollLineUp:
        next -= length;
        break;
    case kScrollLineDown:
        next += length;
        break;
    case kScrollPageUp:
        next -= 8 * length;
        break;
    case kScrollPageDown:
        next += 8 * length;
        break;
    case kScrollThumbPosition:
        next = position << m_pPositionBar->GetShift();
        break;
    case kScrollTop:
        next = start;
        break;
    case kScrollBottom:
        next = end;
        break;
    default:
        break;
    }
    // The inner max keeps std::clamp's bounds in order if the range's end lies before its start.
    next = std::clamp(next, start, std::max(start, end));
    m_pPositionBar->SetPos(next, true);
    showPosition(next);
    // PlayFrom comes before Relocate, so the position chosen here is the last one the player is
    // given.
    if (!doc->GetPlayer().IsActive())
        doc->PlayFrom(true, false);
    doc->GetPlayer().Relocate(next);
    // The bar reports a thumb position at the end of a drag even if nothing moved, so the flag
    // does not stay set after the button is up.
    if (code == kScrollThumbPosition)
        m_bThumbDragging = false;
    keepModifiedFlag(before);
}

// Follows the player, but leaves the bar to the user during a drag. While the flag is set an
// incoming update sets the skip count to 2, so the next two updates after the release are dropped
// and the third shows again. This keeps positions from before the relocation from pulling the
// thumb back.
void CPlaybackConsole::OnPlayPosition()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    if (m_bThumbDragging) {
        g_ConsolePositionSkip = 2;
        return;
    }
    if (g_ConsolePositionSkip > 0) {
        --g_ConsolePositionSkip;
        return;
    }
    const std::int32_t position = doc->m_nPlayPosition != INT_MAX     ? doc->m_nPlayPosition
                                  : doc->m_nPlayRangeStart != INT_MAX ? doc->m_nPlayRangeStart
                                                                      : 0;
    // With redraw true SetPos repaints at once; update() instead lets Qt merge frequent repaints.
    m_pPositionBar->SetPos(position, false);
    m_pPositionBar->update();
    showPosition(position);
}

// Shows the volume of the chosen port or of all ports, and fits the L and R boxes to the device.
// It reads the output table and stores what it shows in m_nGeneralVolume, the start value for the
// next volume step.
void CPlaybackConsole::ShowGeneralVolume()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    // The device is asked of the hidden standard list, so that list must first follow the visible
    // combo.
    m_pPortList->setCurrentIndex(m_pPortCombo->GetCurSel());
    const MidiOutputTable& table = GetOutputDeviceTable();
    const int port = m_pPortList->GetSelectedDevice();
    const bool single = port != kAllPorts && port >= 0 && port < kMidiOutputPorts;
    // A null row stands for all ports from here on.
    const MidiOutputRow* row = single ? &table.aRows[static_cast<std::size_t>(port)] : nullptr;
    // Only one port whose device has a volume for each side lets a side be
    // chosen; otherwise both sides are set, checked and disabled.
    const bool sides = row != nullptr && row->bSideVolumes;
    if (!sides || (!m_pLeft->isChecked() && !m_pRight->isChecked())) {
        m_pLeft->setChecked(true);
        m_pRight->setChecked(true);
    }
    // L and R take the port list's right part, which shows only the
    // port's letter.
    QRect list = m_rcPortCombo;
    if (sides)
        list.setRight(m_pLeft->geometry().left() - 1);
    m_pPortCombo->Place(list);
    for (QCheckBox* side : {m_pLeft, m_pRight}) {
        side->setEnabled(sides);
        side->setVisible(sides);
        side->raise();
    }
    // All ports show the loudest side of the ports in the document's output mask: with mask 5,
    // port 0 at 80 and 70 and port 2 at 60 and 90, the value is 90. A single port shows the one
    // checked side, or the louder of the two when both are checked.
    int value = 0;
    if (row == nullptr) {
        for (int i = 0; i < table.nCount && i < kMidiOutputPorts; ++i)
            if ((doc->m_dwOutputMask >> i & 1) != 0)
                value = std::max({value, int{table.aRows[static_cast<std::size_t>(i)].bLeftVolume},
                                  int{table.aRows[static_cast<std::size_t>(i)].bRightVolume}});
    } else if (m_pLeft->isChecked() != m_pRight->isChecked()) {
        value = m_pLeft->isChecked() ? row->bLeftVolume : row->bRightVolume;
    } else {
        value = std::max(row->bLeftVolume, row->bRightVolume);
    }
    m_pVolumeBar->SetPos(value, true);
    static_cast<QLabel*>(Control(kIdcVolumeText))->setText(QString::asprintf("%d%%", value));
    m_nGeneralVolume = value;
}

// Writes the volume to the output table, sends it to the timer and reads the display back from the
// table. Callers pass 0 to 100, since the value is stored in a byte. A port beyond the table
// changes nothing.
void CPlaybackConsole::SetGeneralVolume(int value)
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    m_pPortList->setCurrentIndex(m_pPortCombo->GetCurSel());
    MidiOutputTable& table = GetOutputDeviceTable();
    const int port = m_pPortList->GetSelectedDevice();
    const auto v = static_cast<std::uint8_t>(value);
    // The command takes the top byte, the port 12 bits and the volume the low byte: command 0x85,
    // port 2 and volume 80 make 0x85002050.
    const auto word = [v](std::uint32_t command, int i) {
        return command << 24 | static_cast<std::uint32_t>(i & 0xFFF) << 12 | v;
    };
    // A device with side volumes gets the sides set, each port its general
    // volume.
    const auto setSides = [&](int i, bool left, bool right) {
        MidiOutputRow& row = table.aRows[static_cast<std::size_t>(i)];
        if (left)
            row.bLeftVolume = v;
        if (right)
            row.bRightVolume = v;
        if (left && row.bSideVolumes)
            doc->SendTimerMessage(word(kCmdLeftVolume, i), 0);
        if (right && row.bSideVolumes)
            doc->SendTimerMessage(word(kCmdRightVolume, i), 0);
    };
    if (port == kAllPorts || port < 0) {
        for (int i = 0; i < table.nCount && i < kMidiOutputPorts; ++i) {
            if ((doc->m_dwOutputMask >> i & 1) == 0)
                continue;
            setSides(i, true, true);
            doc->SendTimerMessage(word(kCmdPortVolume, i), 0);
        }
    } else if (port < table.nCount && port < kMidiOutputPorts) {
        setSides(port, m_pLeft->isChecked(), m_pRight->isChecked());
        doc->SendTimerMessage(word(kCmdPortVolume, port), 0);
    } else {
        return;
    }
    m_nGeneralVolume = value;
    // With no port in the output mask the all-ports value reads back as 0, whatever was asked for.
    ShowGeneralVolume();
    doc->SyncPortVolumesToScore();
}

// Unchecking the last checked side checks the other, so a volume change has at least one side to
// act on.
void CPlaybackConsole::OnSideClicked(bool left)
{
    // The check box has toggled itself already.
    QCheckBox* other = left ? m_pRight : m_pLeft;
    if (!m_pLeft->isChecked() && !m_pRight->isChecked())
        other->setChecked(true);
    ShowGeneralVolume();
}

// Sets both boxes outright, so it does not matter how the first click of the double click left
// them.
void CPlaybackConsole::OnSideDoubleClicked(bool left)
{
    m_pLeft->setChecked(left);
    m_pRight->setChecked(!left);
    ShowGeneralVolume();
}

// Thumb codes set the volume while the drag still goes on, so the sound follows the thumb. Steps
// start from the volume last shown, and the clamp keeps the result within the bar's range before
// it is stored in a byte.
void CPlaybackConsole::OnVolumeScroll(int code, int position)
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr || code < 0 || code > 7)
        return;
    const bool before = doc->IsModified();
    int value = m_nGeneralVolume;
    switch (code) {
    case kScrollLineUp:
        value -= 1;
        break;
    case kScrollLineDown:
        value += 1;
        break;
    case kScrollPageUp:
        value -= 10;
        break;
    case kScrollPageDown:
        value += 10;
        break;
    case kScrollThumbTrack:
    case kScrollThumbPosition:
        value = position;
        break;
    case kScrollTop:
        value = 0;
        break;
    case kScrollBottom:
        value = 100;
        break;
    default:
        break;
    }
    SetGeneralVolume(std::clamp(value, 0, 100));
    keepModifiedFlag(before);
}

void CPlaybackConsole::OnGeneralTransposition()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    // The value comes from the item's data, because the list runs from high to low and its index
    // is not the transposition.
    const int t = m_pTransposeCombo->GetItemData(m_pTransposeCombo->GetCurSel());
    doc->m_nGeneralTransposition = static_cast<std::int8_t>(t);
    m_nGeneralTransposition = t;
    // The middle 12 bits, where the volume commands carry a port, are all ones, and the value is a
    // signed byte: -3 goes out as 0x82FFF0FD.
    doc->SendTimerMessage(
        kCmdTransposition << 24 | 0xFFFu << 12 | (static_cast<std::uint32_t>(t) & 0xFF), 0);
    doc->SyncPortVolumesToScore();
}

// Fills the hidden list first and then copies it to the visible combo, so that both keep the same
// order of entries. ShowGeneralVolume relies on that when it passes an index from one to the
// other.
int CPlaybackConsole::RefreshPortList()
{
    const bool added = m_pPortList->Fill();
    m_pPortCombo->CopyItems(*m_pPortList);
    return added ? 1 : 0;
}

void CPlaybackConsole::OnTransport(int id)
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    switch (id) {
    case kIdcRewind:
        doc->Rewind();
        break;
    case kIdcStop:
        doc->Stop();
        break;
    case kIdcPlay:
        if (doc->IsBound())
            doc->OnPlayPauseCommand();
        else
            doc->RealtimePlay();
        // The rows' settings are sent again after the play command, whether it started, paused or
        // resumed the player.
        if (m_pPane != nullptr)
            m_pPane->ResendRowSettings();
        break;
    default:
        break;
    }
    applyTransportState();
}

void CPlaybackConsole::OnSetInstrument()
{
    if (CMidDoc* doc = GetCurrentMidiDoc())
        RunInstrumentSettingsDialog(*doc, CMidiSequence::kNoTrack, kEveryChannel, this);
}

// Returns the document to its part defaults and to the tempo found at the last RefreshAll, in the
// sequence, the score and the timer alike. Unlike the scroll handlers it does not put the modified
// flag back.
void CPlaybackConsole::OnDefault()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    // Keeps the present corner first, so that a rebuild of the pane on the way leaves the console
    // where it stands.
    g_ConsolePosition = positionOf(pos());
    g_bConsolePositionKept = true;
    doc->ResetPartSettings(true);
    const int d = m_nDenominatorPower;
    // Back from beats to quarters: 240 eighths give 120. A result of 0 has no microseconds a
    // quarter and is not written.
    const int n = d >= 2 ? m_nDefaultBeatTempo >> (d - 2) : m_nDefaultBeatTempo << (2 - d);
    if (n != 0) {
        doc->GetSequence().InsertMetaAt(
            *doc, (static_cast<std::uint32_t>(n) / 2 + 60000000u) / static_cast<std::uint32_t>(n),
            0, false, true, 0, 0, true);
        doc->SetScoreTempo(n);
    }
    const std::int32_t at = doc->m_nPlayPosition != INT_MAX     ? doc->m_nPlayPosition
                            : doc->m_nPlayRangeStart != INT_MAX ? doc->m_nPlayRangeStart
                                                                : 0;
    // Comes before SetTempo, which works from the document's time fields.
    doc->GetSequence().UpdateTimingAt(*doc, at, 0, 0, 0);
    // SetTempo expects the displayed number and divides by the factor, so it is multiplied in
    // here.
    SetTempo(static_cast<int>(m_nDefaultBeatTempo * GetTempoDisplayFactor()));
    doc->SendTimerMessage(kCmdDefault << 24, 0);
    if (IBoundScore* score = doc->FindBoundScoreDoc())
        score->ResetMidi();
}

// The console does not hide itself but asks its owner. Close and the console's own Esc pass true,
// while Esc from the track pane passes false.
void CPlaybackConsole::OnCloseConsole()
{
    if (m_fnHide)
        m_fnHide(true);
}

// Moves the headers and controls along when the track pane scrolls sideways. The pane stays in
// place, and child windows such as an open drop-down are left out because their position is in
// screen co-ordinates. The panels are painted and not widgets, so the summed offset shifts them in
// paintEvent.
void CPlaybackConsole::moveChildrenBy(int dx)
{
    if (dx == 0)
        return;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != m_pPane && !child->isWindow())
            child->move(child->pos() + QPoint(dx, 0));
    m_nHorizontalOffset += dx;
    update();
}

void CPlaybackConsole::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_BackgroundColour);
    for (const auto& [id, panel] : m_aPanels)
        painter.fillRect(panel.translated(m_nHorizontalOffset, 0), m_PanelColour);
}

// The owner's key handler goes first; when it returns true the key is used up, Esc included.
void CPlaybackConsole::keyPressEvent(QKeyEvent* event)
{
    if (m_fnRouteKey && m_fnRouteKey(event->key(), static_cast<int>(event->modifiers())))
        return;
    if (event->key() == Qt::Key_Escape) {
        if (m_fnHide)
            m_fnHide(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CPlaybackConsole::closeEvent(QCloseEvent* event)
{
    // The window system's close is Close: the owner decides, and the
    // question about unsaved changes may keep the document.
    event->ignore();
    OnCloseConsole();
}

void CPlaybackConsole::moveEvent(QMoveEvent* event)
{
    // Moves before the first refresh is complete come from the program, and keeping them would
    // stop a later console from being centred.
    if (m_bInitialised) {
        g_ConsolePosition = positionOf(pos());
        g_bConsolePositionKept = true;
    }
    QWidget::moveEvent(event);
}

// The pane keeps its top and the margins and takes up the change in height. The max holds the
// height at 0 when the console is too low to show any of it.
void CPlaybackConsole::resizeEvent(QResizeEvent* event)
{
    if (m_pPane != nullptr) {
        const int top = m_pPane->y();
        m_pPane->setGeometry(m_nMargin, top, width() - 2 * m_nMargin,
                             std::max(0, height() - m_nMargin - top));
    }
    QWidget::resizeEvent(event);
}

// The window has no frame, so it is moved by its surface and sized by its top and bottom rows: at
// a height of 500, rows 0 to 3 and 496 to 499. The window system is asked to do it first. If it
// takes over, m_Drag stays None and the handlers below do nothing; otherwise they move the window
// themselves.
void CPlaybackConsole::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int y = event->position().toPoint().y();
    const Qt::Edges edge = y < kSizingEdge               ? Qt::TopEdge
                           : y >= height() - kSizingEdge ? Qt::BottomEdge
                                                         : Qt::Edges();
    QWindow* window = windowHandle();
    const bool taken = window != nullptr && (edge != Qt::Edges() ? window->startSystemResize(edge)
                                                                 : window->startSystemMove());
    if (taken)
        return;
    m_Drag = edge == Qt::TopEdge ? Drag::Top : edge == Qt::BottomEdge ? Drag::Bottom : Drag::Move;
    m_DragStart = event->globalPosition().toPoint();
}

void CPlaybackConsole::mouseMoveEvent(QMouseEvent* event)
{
    if (m_Drag == Drag::None)
        return;
    // Screen co-ordinates are needed because the window moves under the pointer. The start point
    // advances with every event, so the distance is the one since the last event.
    const QPoint point = event->globalPosition().toPoint();
    const QPoint delta = point - m_DragStart;
    m_DragStart = point;
    QRect next = geometry();
    switch (m_Drag) {
    case Drag::Move:
        next.translate(delta);
        break;
    case Drag::Top:
        // The limit holds the dragged edge at the minimum height, so the opposite edge is not
        // pushed along.
        next.setTop(std::min(next.top() + delta.y(), next.bottom() - m_nMinimumHeight));
        break;
    case Drag::Bottom:
        next.setBottom(std::max(next.bottom() + delta.y(), next.top() + m_nMinimumHeight));
        break;
    case Drag::None:
        break;
    }
    setGeometry(next);
}

void CPlaybackConsole::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_Drag != Drag::None && event->button() == Qt::LeftButton) {
        // Applies the last stretch of movement before the drag ends.
        mouseMoveEvent(event);
        m_Drag = Drag::None;
    }
}
