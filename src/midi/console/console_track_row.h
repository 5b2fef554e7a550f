#pragma once
// CConsoleTrackRow: one row of the console's track pane, for one used
// channel slot of one track of the current MIDI document: track number,
// voice colour, part name, channel and port, lock, instrument, mute, solo,
// volume and pan with their texts, and transposition. A change takes effect
// at once: the row writes the document's channel settings, sends the
// messages to the timer library and, for a score's image, hands the change
// to the score.
//
// The control of kind k in row r has the id 21200 + 15r + k; the pane
// routes by it.
//
// A row is live while the pointer is over it or it holds the keyboard:
// then its controls are shown and paint themselves. An idle row's controls
// are hidden and the pane draws their picture, made once from the controls
// and again only after the row changed, so that painting the pane does not
// cost a widget paint for every control of every row. Every row of the process is in one list,
// which the document's notifications and RefreshRowsByKey walk.

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class CColorLabel;
class CConsoleTrackPane;
class CLargeRangeScrollBar;
class CMCComboBox;
class CMCScrollBar;
class CMidDoc;
class CMidiTrack;
class CToggleBitmapButton;
class QLabel;
class QLineEdit;
class QWidget;

enum ConsoleColumn : int {
    kColTrack = 0,
    kColColour = 1,
    kColNameText = 2,
    kColPartName = 3,
    kColChannel = 4,
    kColPort = 5,
    kColLock = 6,
    kColInstrument = 7,
    kColMute = 8,
    kColSolo = 9,
    kColVolume = 10,
    kColVolumeText = 11,
    kColPan = 12,
    kColPanText = 13,
    kColTranspose = 14,
    kColumnCount = 15,
};

inline constexpr int kFirstRowId = 21200;

// One column of the pane's template: kind, id offset, x from the row's left,
// width (pixels).
struct ConsoleColumnPlace {
    int nKind = 0;
    int nIdOffset = 0;
    int nX = 0;
    int nWidth = 0;
};
using ConsoleColumnTable = std::array<ConsoleColumnPlace, kColumnCount>;

// What a row hands to a bound score for its voice; every default means "no
// change" to the score.
struct ScoreVoiceChange {
    int nColourIndex = -1;
    std::int32_t colour = -1;
    const char* pName = nullptr;
    int nPort = -1;
    int nChannel = -1;
    int nProgram = 0xFF;
    int nMute = 0xFF;
    int nSolo = 0xFF;
    int nVolume = 0xFF;
    int nPan = 0x7F; // signed around the centre
    int nTransposition = 0x7F;
    int nLock = 0xFF;
};

class CConsoleTrackRow
{
public:
    CConsoleTrackRow(CConsoleTrackPane& pane, int track, int slot);
    ~CConsoleTrackRow();
    CConsoleTrackRow(const CConsoleTrackRow&) = delete;
    CConsoleTrackRow& operator=(const CConsoleTrackRow&) = delete;

    // Makes the controls in `parent` and loads their values; true when the
    // last column was made.
    bool Create(const QRect& row, int firstId, QWidget* parent, const ConsoleColumnTable& columns,
                int columnCount, bool initial);
    void Refresh(int first, int last);
    // The row takes its slot's channel key.
    void ReadKey();
    // A control's notification: code (scroll or selection code), value (the
    // thumb), final (the value is written into the song).
    void OnColumn(int kind, int code, int value, bool final);
    void OnDocumentNotify(int code, int first, int second);
    void MoveBy(int dy, int idChange);
    void DestroyControls();
    // The pane scrolled its children: the row's place follows.
    void ShiftRect(int dx, int dy) { m_rcRow.translate(dx, dy); }
    void SetBandBrush(QColor colour);
    void EnableTransposition(bool enable);

    // Shows the controls (live) or hides them for the pane to draw (idle);
    // a row holding the keyboard stays live.
    void SetLive(bool live);
    bool IsLive() const { return m_bLive; }
    // Whether the control of `kind` shows while the row is live.
    bool Shows(int kind) const;
    // Whether a control of the row has the keyboard.
    bool HoldsFocus() const;
    // The pane's area the row's shown controls cover.
    QRect ControlsArea() const;
    // The shown control at `point` of the pane; null when none is there.
    QWidget* ControlAt(QPoint point) const;
    // The picture of the idle row's controls; stale after any change to
    // the row until the pane draws it again.
    bool PictureStale() const { return m_bPictureStale; }
    const QPixmap& Picture() const { return m_Picture; }
    void SetPicture(QPixmap picture);
    // The row's look may have changed: an idle row's picture is made again.
    void Changed();

    int GetTrack() const { return m_nTrack; }
    int GetSlot() const { return m_nSlot; }
    std::uint16_t GetKey() const { return m_wKey; }
    int GetFirstId() const { return m_nFirstId; }
    const QRect& GetRect() const { return m_rcRow; }
    // The row's control of `kind`; null when it was not made.
    QWidget* Control(int kind) const { return m_apControls[static_cast<std::size_t>(kind)]; }
    // The shown values.
    int ShownVolume() const { return m_bVolume; }
    int ShownPan() const { return m_bPan; }
    int ShownProgram() const { return m_bProgram; }
    int ShownTransposition() const { return m_chTranspose; }
    bool ShownMute() const { return m_bMute; }
    bool ShownSolo() const { return m_bSolo; }
    QColor BandBrush() const { return m_BandBrush; }
    CMCComboBox* InstrumentCombo() const { return m_pInstrument; }
    CMCComboBox* ChannelCombo() const { return m_pChannel; }
    CMCComboBox* TransposeCombo() const { return m_pTranspose; }
    CMCScrollBar* VolumeBar() const { return m_pVolume; }
    CMCScrollBar* PanBar() const { return m_pPan; }
    QLineEdit* NameEdit() const { return m_pNameEdit; }
    CToggleBitmapButton* MuteButton() const { return m_pMute; }
    CToggleBitmapButton* SoloButton() const { return m_pSolo; }

    // The shown mute (solo) state into the bound score for the row's voice;
    // nothing when the row's track is gone.
    void PassMuteToScore();
    void PassSoloToScore();

    // The name a row shows for its slot (Windows-1252 in the song).
    void ReadNameText();
    void FillInstrumentList();

private:
    CMidDoc* document() const;
    CMidiTrack* track() const;
    void makeControl(int kind, const QRect& rect, QWidget* parent, int id);
    // The port list made again from the process's output ports, `port`
    // chosen, else the port chosen before, else the first; unchanged when
    // there is no port.
    void listPorts(int port);
    // Chooses the item of `port`; false when there is none.
    bool selectPort(int port);
    // The control of `kind` is shown while the row is live when `shown`.
    void reveal(int kind, bool shown);
    // The slot's program, volume and pan (read from the song at its start
    // when `initial` and not set by the user).
    void loadInitialValues(bool initial);
    void changeKey(std::uint16_t newKey, bool portChange);
    void onName();
    void onMute();
    void onSolo();
    void onBar(int kind, int code, int value, bool final);
    void passToScore(const ScoreVoiceChange& change);
    void onColour();

    CConsoleTrackPane& m_Pane;
    int m_nTrack;
    int m_nSlot;
    int m_nVoice = 0;
    std::uint16_t m_wKey = 0;
    QRect m_rcRow;
    std::array<QWidget*, kColumnCount> m_apControls{};
    ConsoleColumnTable m_aColumns{};
    int m_nFirstId = kFirstRowId;
    QColor m_BandBrush;
    int m_bProgram = 0;
    bool m_bMute = false;
    bool m_bSolo = false;
    int m_bVolume = 100;
    int m_bPan = 64;
    int m_chTranspose = 0;
    bool m_bLock = false;
    QString m_strName;
    bool m_bLive = true;
    std::array<bool, kColumnCount> m_aShown{};
    QPixmap m_Picture;
    bool m_bPictureStale = true;

    QLabel* m_pTrackNumber = nullptr;
    CColorLabel* m_pColour = nullptr;
    QLabel* m_pNameText = nullptr;
    QLineEdit* m_pNameEdit = nullptr;
    CMCComboBox* m_pChannel = nullptr;
    CMCComboBox* m_pPort = nullptr;
    CToggleBitmapButton* m_pLock = nullptr;
    CMCComboBox* m_pInstrument = nullptr;
    CToggleBitmapButton* m_pMute = nullptr;
    CToggleBitmapButton* m_pSolo = nullptr;
    CMCScrollBar* m_pVolume = nullptr;
    QLabel* m_pVolumeText = nullptr;
    CMCScrollBar* m_pPan = nullptr;
    QLabel* m_pPanText = nullptr;
    CMCComboBox* m_pTranspose = nullptr;
};

// The new 0..127 value of a volume or pan bar at `value` for a scroll code.
int RowScrollStep(int value, int code, int thumb);
// Every row on `key` (0xFFF: every row) refreshes kinds first..last.
void RefreshRowsByKey(std::uint16_t key, int first, int last);
// Every row of (track, slot) takes the slot's key, then refreshes.
void RefreshRowsOfSlot(int track, int slot, int first, int last);
// OnDocumentNotify for the rows of track (127: all) and slot (255: all).
void NotifyRows(int code, int first, int second, int track, int slot);
// Every row's mute (solo) state into the bound score.
void SendRowMutesToScore();
void SendRowSolosToScore();
// Whether the key's channel plays drums on its port.
bool IsDrumChannel(const CMidDoc& document, std::uint16_t key);
// The process's rows, newest first.
const std::vector<CConsoleTrackRow*>& TrackRows();
