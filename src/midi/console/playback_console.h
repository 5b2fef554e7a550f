#pragma once
// CPlaybackConsole: the one playback console, a frameless window that shows
// and changes the playback of the current MIDI document: general volume of
// the output ports (with left and right sides), general transposition,
// tempo, play position (measure and beat, and a bar), the transport
// buttons, Default and Close, and below them the track pane. It is dragged
// by its background and side edges and sized only at its top and bottom
// edges; it keeps its corner for the run (g_ConsolePosition).
//
// It talks to the timer library only through the document's MidiMessage.

#include <QColor>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CConsoleTrackPane;
class CLargeRangeScrollBar;
class CMCComboBox;
class CMCScrollBar;
class CMidDoc;
class CMidiDeviceCombo;
class CStateBitmapButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The console's top-left corner on the screen, x in the low half, y in the
// high half; (0, 0) at start.
extern std::int32_t g_ConsolePosition;
// Play-position updates still to ignore after a drag of the position thumb.
extern int g_ConsolePositionSkip;
// Whether g_ConsolePosition holds a corner (the console was moved or put at
// the screen's corner); until then it opens centred on the main frame.
extern bool g_bConsolePositionKept;

enum ConsoleControlId : int {
    kIdcClose = 20991,
    kIdcDefault = 20994,
    kIdcVolumeBar = 20888,
    kIdcVolumeText = 1118,
    kIdcPortList = 21131,
    kIdcLeft = 20992,
    kIdcRight = 20993,
    kIdcTransposeList = 21129,
    kIdcTempoBar = 20889,
    kIdcTempoText = 1125,
    kIdcPositionText = 1128,
    kIdcPositionBar = 21103,
    kIdcRewind = 20983,
    kIdcStop = 20984,
    kIdcPlay = 20985,
    kIdcRecord = 20986,
    kIdcTrackHeader = 1129,
    kIdcInstrumentLink = 21031,
    kIdcSetInstrument = 21032,
};

class CPlaybackConsole : public QWidget
{
public:
    // `owner`: the window the console goes with (null: none); the console
    // stays a window of its own.
    explicit CPlaybackConsole(QWidget* owner = nullptr);
    ~CPlaybackConsole() override;

    // The window's initialisation: centred on `centreOn` (the main frame's
    // client area on the screen; empty: nowhere), then at the corner kept for
    // the run; colours, bars, buttons, combos, layout, then RefreshAll.
    void Initialise(const QRect& centreOn);

    // Reloads every control from the current document.
    void RefreshAll();
    void OnControlsNotify(int state, int code, int argument);
    void RefreshTempo();
    void ShowTempo();
    // Sets the beat tempo shown as `value`: the timer library gets the
    // tempo word (0x89) and the document's tick rates follow.
    void SetTempo(int value);
    void OnPlayPosition();
    void ShowGeneralVolume();
    void SetGeneralVolume(int value);
    void OnGeneralTransposition();
    int RefreshPortList();
    void OnDefault();
    // "Set Instrument ...": the instrument settings of every track.
    void OnSetInstrument();
    void OnCloseConsole();
    // Lays the panels out from the margin of the first one.
    void LayoutPanels();
    // Rebuilds the track pane; the console then takes the height its rows
    // need within `outer` (screen co-ordinates; empty: its own rectangle).
    void BuildTrackPane(const QRect& outer = {});
    // The metre factor of the tempo shown: 2 for a score's image in 2/2.
    double GetTempoDisplayFactor() const;

    // The scroll handlers of the bars (scroll codes).
    void OnTempoScroll(int code, int position);
    void OnPositionScroll(int code, int position);
    void OnVolumeScroll(int code, int position);
    void OnTransport(int id);
    // L (`left`) or R clicked: its check toggles, and with neither side
    // left checked the other side is checked; double-clicked: that side
    // alone is checked. The volume shown follows.
    void OnSideClicked(bool left);
    void OnSideDoubleClicked(bool left);
    QCheckBox& LeftSide() const { return *m_pLeft; }
    QCheckBox& RightSide() const { return *m_pRight; }

    CConsoleTrackPane* Pane() const { return m_pPane; }
    QWidget* Control(int id) const;
    CMCScrollBar& TempoBar() const { return *m_pTempoBar; }
    CLargeRangeScrollBar& PositionBar() const { return *m_pPositionBar; }
    CMCScrollBar& VolumeBar() const { return *m_pVolumeBar; }
    CMCComboBox& TransposeCombo() const { return *m_pTransposeCombo; }
    CMCComboBox& PortCombo() const { return *m_pPortCombo; }
    CStateBitmapButton& Button(int id) const;
    QString TempoText() const;
    QString PositionText() const;
    QString VolumeText() const;
    int DefaultBeatTempo() const { return m_nDefaultBeatTempo; }
    double BeatTempo() const { return m_dBeatTempo; }
    int Margin() const { return m_nMargin; }
    int MinimumHeight() const { return m_nMinimumHeight; }
    bool IsInitialised() const { return m_bInitialised; }
    QColor PanelColour() const { return m_PanelColour; }
    QColor BackgroundColour() const { return m_BackgroundColour; }

    // AdjustColor: d added to each component, clamped to 0..255.
    static QColor AdjustColor(QColor colour, int amount);

    // What the console asks of the program: hide it (with or without the
    // conversion of a MIDI file into a score), whether Shift and Ctrl are
    // held, and a beep.
    std::function<void(bool convert)> m_fnHide;
    std::function<bool()> m_fnShiftCtrlHeld;
    std::function<void()> m_fnBeep;
    // The application's key routing, offered every key first.
    std::function<bool(int key, int modifiers)> m_fnRouteKey;
    // The rows' voice colour chooser (see CConsoleTrackPane).
    std::function<std::optional<std::uint32_t>(std::uint32_t initial, QWidget* parent)>
        m_fnChooseColour;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect dlg(int x, int y, int width, int height) const;
    // A label of the template; it grows to its text, or to `widest` when
    // wider (a value shown later).
    QLabel* addLabel(int id, const char* text, const QRect& rect, Qt::Alignment alignment,
                     bool hidden = false, const char* widest = nullptr);
    void applyTransportState();
    void showPosition(std::int32_t tick);
    void positionRange(std::int32_t& start, std::int32_t& end) const;
    void moveChildrenBy(int dx);
    void keepModifiedFlag(bool before) const;
    // The corner rule at opening: Shift and Ctrl put the console at (0, 0).
    void checkShiftCtrl();

    std::map<int, QWidget*> m_aControls;
    std::map<int, QRect> m_aPanels;
    CStateBitmapButton* m_pRewind = nullptr;
    CStateBitmapButton* m_pStop = nullptr;
    CStateBitmapButton* m_pPlay = nullptr;
    CStateBitmapButton* m_pRecord = nullptr;
    CLargeRangeScrollBar* m_pPositionBar = nullptr;
    CMCScrollBar* m_pVolumeBar = nullptr;
    CMCScrollBar* m_pTempoBar = nullptr;
    CMidiDeviceCombo* m_pPortList = nullptr;
    QComboBox* m_pTransposeList = nullptr;
    CMCComboBox* m_pTransposeCombo = nullptr;
    CMCComboBox* m_pPortCombo = nullptr;
    // The port list as the template places it.
    QRect m_rcPortCombo;
    QCheckBox* m_pLeft = nullptr;
    QCheckBox* m_pRight = nullptr;
    CConsoleTrackPane* m_pPane = nullptr;
    bool m_bThumbDragging = false;
    int m_nGeneralTransposition = 0;
    int m_nGeneralVolume = 100;
    double m_dBeatTempo = 120;
    int m_nDenominatorPower = 2;
    int m_nDefaultBeatTempo = 120;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    QColor m_PanelColour;
    QColor m_TextColour;
    QColor m_BackgroundColour;
    int m_nMinimumHeight = 0;
    int m_nMargin = 0;
    bool m_bInitialised = false;
    // The window follows the mouse itself where the window system will not
    // move or size it.
    enum class Drag { None, Move, Top, Bottom };
    Drag m_Drag = Drag::None;
    QPoint m_DragStart;
    int m_nHorizontalOffset = 0;
};
