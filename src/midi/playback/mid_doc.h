#pragma once
// CMidDoc: the document of a MIDI song, as a model without windows. It is
// either a Standard MIDI File the user opened (stand-alone: the title and
// path are the file's), or the hidden MIDI image of a score document
// (bound: the score-to-MIDI link binds it, and it takes its title and path
// from the score, never saves under its own name, and writes some settings
// back into the score through the store).
//
// The document is the CMidiContext of its song, sends through the timer
// library, keeps one settings entry per channel key (port << 4 | channel,
// 512 keys) and one solo key, and reaches its console and play bar, its
// views, its score, the file dialog and the device lists through the
// interfaces it is given. Every operation reached from outside makes it the
// current MIDI document first (current_mid_doc.h).
//
// The player and its transport, the hidden frame and view, MIDI input and
// the device dialogs are their own modules; the dialogs' results come here
// as plain structs.

#include "midi/playback/midi_player.h"
#include "midi/playback/output_device_table.h"
#include "midi/playback/timer_link.h"
#include "midi/sequence/midi_context.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMidiEvent;
class IBoundScore;
class IMidiControls;
class IMidiDocView;
class ISaveFileDialog;
struct ScoreContext;
struct ScoreHeader;
namespace platform
{
class CTimerLibrary;
class IMessageTarget;
} // namespace platform

// What a MIDI document works through; null members are absent.
struct MidDocServices {
    // The timer library the song's commands and messages go to.
    platform::CTimerLibrary* pTimer = nullptr;
    // The playback console and the play bar.
    IMidiControls* pControls = nullptr;
    // The dialog Save As asks through.
    ISaveFileDialog* pSaveDialog = nullptr;
    // The window the timer library posts its playback messages to (the
    // main frame).
    platform::IMessageTarget* pWindow = nullptr;
};

// The MIDI Devices dialog's answer.
struct MidiDevicesChoice {
    std::uint32_t dwInputs = 1;
    std::uint32_t dwOutputs = 1;
};

// Where the Instrument Settings dialog opens, and the copy of the output
// device table it edits.
struct InstrumentSettingsStart {
    int nPort = -1;       // -1: every port
    int nDefinition = -1; // -1: every bank
    bool bAll = true;
    MidiOutputTable table;
};

// String ids of the document's texts.
enum MidDocStringId : int {
    kIdsSaveAsTitle = 49100,     // "Save As"
    kIdsSaveCopyAsTitle = 49101, // "Save Copy As"
    kIdsMidiFilter0 = 49102,     // "MIDI Format 0 (*.mid)", then format 1,
                                 // RIFF formats 0 and 1 (49103..49105)
    kIdsOutputCannotOpen = 49106, // "The MIDI output "%1" cannot be opened:\n%2"
    kIdsPlay = 24614,            // "Play"
    kIdsPause = 24615,           // "Pause"
};

class CMidDoc : public CMidiContext, private IMidiViews
{
public:
    // Hints of the document's own (the others are the song's, MidiHint).
    static constexpr int kHintInstrumentSettings = 10;
    static constexpr int kHintLyrics = 32;
    // The no-key word of the solo key and the message key.
    static constexpr std::uint16_t kNoKey = 0xFFF;
    // The score parts a bound document keeps voice tracks for.
    static constexpr int kVoiceTrackParts = 32;

    explicit CMidDoc(const MidDocServices& services = {});
    ~CMidDoc() override;
    CMidDoc(const CMidDoc&) = delete;
    CMidDoc& operator=(const CMidDoc&) = delete;

    // Makes this the current MIDI document.
    void MakeCurrent();

    // --- Lifecycle and files ------------------------------------------------
    // File > New MIDI: a new song without the console.
    bool OnNewDocument();
    // File > Open of a ".mid" or ".rmi": the song of the file, with the
    // console.
    bool OnOpenDocument(const std::string& path);
    // Writes the song as the file it was read from (plain or RIFF, format 0
    // or 1).
    bool OnSaveDocument(const std::string& path);
    // An empty song of two tracks at 120 a minute in 4/4, the measures
    // fitted, the outputs set up.
    bool NewSong(bool showConsole);
    // Reads the file (the reader shows why it cannot); fits the measures,
    // prepares the document and sends the channel setup. Its folder becomes
    // the last MIDI folder.
    bool OpenMidiFile(const std::string& path, bool showConsole);
    // After a song came in: track 0 of a format 1 file becomes the tempo
    // track, the document is unmodified, the channel settings reset, tracks
    // on disabled ports move to enabled ones, and the console (when asked)
    // and the play bar are shown.
    bool AfterLoad(bool showConsole);
    // Hides the console (and, when it is the last MIDI document, the play
    // bar and the play position), resets the channel settings and empties
    // the song and its measures.
    void DeleteContents();
    // Writes the song as a file of `kind` (SmfKind); on success the document
    // is unmodified.
    bool SaveMidiFile(const std::string& path, int kind);
    // Save As (`replace`) and Save Copy As: with an empty `path` the user
    // chooses the file and its kind; with one, plain format 1 is written.
    // A file that cannot be written is left as it was.
    bool DoSave(const std::string& path, bool replace);
    // File > Save: to the document's path when it can be read and written,
    // else as Save As.
    bool OnFileSave();
    // Asks for the file to save to: `name` proposes it and receives the
    // choice. Returns the kind chosen (SmfKind), 0 when cancelled.
    int PromptSaveFileName(std::string& name, int titleId);
    // The kind of file the song came from: plain format 0 = 1, plain format
    // 1 = 2, RIFF format 0 = 3, RIFF format 1 = 4.
    int GetFileKind() const;

    // --- Titles and paths ---------------------------------------------------
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetPathName() const { return m_strPathName; }
    // Nothing for an empty path; the title becomes the path's file name.
    void SetPathName(const std::string& path);
    // A bound document takes the score's title and path, the file name's
    // part after its first "." replaced by "mid".
    void SetTitleFromScore();
    // The title; without `whole`, without its part from the last "." on.
    std::string GetBaseTitle(bool whole) const;
    // Each view's frame caption becomes the title followed by what the old
    // caption held from its first ":" on.
    void UpdateFrameTitles();

    // --- Views and notification ---------------------------------------------
    void AddView(IMidiDocView* view);
    void RemoveView(IMidiDocView* view);
    // The front of the views' update: a bound document's edit makes it out
    // of step with its score; the views hear of it unless the no-console
    // flag is set.
    void Notify(const void* view, int hint, const CMidiHint* object);
    void NotifyLyricsChanged();
    // Tells the console and the play bar, unless the no-console flag is set.
    int NotifyMidiControls(int state, int code, int argument);
    // Shows or hides the console (0) or the play bar (1). Hiding the console
    // with `convert` turns a MIDI file that no score mirrors into a score.
    void ShowMidiControls(int which, bool show, bool visible, bool convert);

    // --- Display messages to the score view ---------------------------------
    // One more message went to the score view. Above 39 pending, messages go
    // off and the view is told once (0x605) to draw what it has queued.
    // Returns whether messages are on.
    bool OnDisplayMessageSent();
    // The view handled `message`; at 20 pending or fewer messages come on
    // again. The view acknowledges the flush (0x605) too, which was never
    // counted as sent: it leaves the count as it is.
    void OnDisplayMessageAck(std::uint32_t message);
    bool AreDisplayMessagesOn() const { return m_bDisplayMessagesOn; }
    int GetPendingDisplayMessages() const { return m_nPendingDisplayMessages; }

    // --- Control flags --------------------------------------------------------
    // Nothing when `flag`; else the console's visibility flips and the
    // console is shown or hidden (hiding may convert, see ShowMidiControls).
    void ToggleConsole(bool flag);
    // The play bar's flag for `which` not 0, the console's for 0.
    bool IsControlVisible(int which) const;
    bool GetLoop() const { return m_Player.m_bLoop; }
    void SetLoop(bool loop) { m_Player.m_bLoop = loop; }

    // --- Transport (mid_doc_transport.cpp) ------------------------------------
    CMidiPlayer& GetPlayer() { return m_Player; }
    const CMidiPlayer& GetPlayer() const { return m_Player; }
    // Whether the player may start: idle, prepared or paused.
    bool CanStartPlay() const { return !m_Player.IsPlaying(); }
    // The enable rules of Realtime > Play and Realtime > Stop.
    bool CanPlay() const { return CanStartPlay() || m_Player.IsPlaying(); }
    bool IsActive() const { return m_Player.IsActive(); }
    // Playing: pause; paused or prepared: resume; idle: play from the play
    // position (with `refresh`, a bound document's MIDI is rebuilt from the
    // score first).
    void PlayPause(bool refresh);
    // The document's play-or-pause command: a bound document's goes on to
    // its score's view while the score is open (the view plays from the
    // score); otherwise PlayPause without a refresh from the score.
    void OnPlayPauseCommand();
    // Realtime > Play: as PlayPause without the refresh.
    void RealtimePlay();
    void PlayFrom(bool prepare, bool refresh);
    // Realtime > Stop: the player stops and the position is unset.
    void Stop();
    void StopPlayer();
    // Realtime > Rewind: prepared again at the beginning.
    void Rewind();
    // The channel setup and timing at `tick` (INT_MAX: the play position).
    void SeekTo(std::int32_t tick);
    // The timer library's messages, as the main frame hands them on.
    void SetPlayPosition(int status, std::int32_t tick);
    void OnTimerTakenEvent(bool end);
    void OnTempoMessage(std::uint32_t wParam, std::int32_t lParam);
    // `which`: 0 program, 1 volume, 2 pan.
    void OnChannelValueMessage(int which, std::uint32_t wParam, std::int32_t lParam);
    void SetMessageKey(std::uint32_t wParam);

    // --- Commands -------------------------------------------------------------
    // Playback > Refresh MIDI: a bound document is built again from its
    // score, keeping its play range.
    void OnRefreshMidi();
    void RefreshFromScore();
    // Options > Midi Devices: the masks chosen are stored, tracks move off
    // disabled ports and the outputs are told.
    void OnMidiDevices(const MidiDevicesChoice& choice);
    // Where the Instrument Settings dialog opens for a track's channel
    // (track 127 or channel 255: every port), with a copy of the table.
    InstrumentSettingsStart GetInstrumentSettingsStart(int track, int channel) const;
    // The dialog's OK: its table replaces the process's.
    void OnInstrumentSettings(const MidiOutputTable& table);

    // --- Binding (set by the score-to-MIDI link) ----------------------------
    void Bind(ScoreHeader* header, ScoreContext* context, IBoundScore* score);
    void Unbind();
    ScoreHeader* GetBoundHeader() const { return m_pBoundHeader; }
    ScoreContext* GetBoundContext() const { return m_pBoundContext; }
    // The score view that display messages go to; null for none.
    void SetScoreView(platform::IMessageTarget* view) { m_pScoreView = view; }
    platform::IMessageTarget* GetScoreView() const { return m_pScoreView; }

    // --- Channel settings (channel_setup.cpp) --------------------------------
    // Resets the outputs and sends the setup, then every entry takes its
    // defaults but its program (and, with `keep` on a bound document, its
    // transposition); no solo key.
    void ResetPartSettings(bool keep);
    // For every key a track uses, once: the program, volume and pan in force
    // at `tick` (INT_MAX: the play position) unless the user set them, sent
    // when they differ from the entry or `force` is set; a bound document's
    // transpositions come from the score with `fromScore` at tick 0.
    int SendChannelSetup(std::int32_t tick, bool force, bool fromScore);
    // The only enabled key that is not muted; kNoKey when none or several.
    std::uint16_t GetSoloKey();
    // Mutes every enabled key but `key`.
    void Solo(std::uint16_t key);
    void Unsolo();
    // Moves the track's channels on ports that are not enabled to `port`
    // (0xFF: the lowest enabled one). A port of 32 or more is refused.
    void RemapTrackPorts(int track, int port);
    void RemapDisabledPorts();
    // The (track, channel) pairs that use `key`.
    int CountKeyUsers(std::uint16_t key) const;

    // --- Score synchronisation (score_sync.cpp; bound documents only) -------
    // The voice track of (score part, voice): voice + 1 + the voice tracks
    // of the score parts before, the part's count raised to voice + 1. For
    // voice < 0: 0 for part < 0, else -part. A score part outside 0..31 or
    // a voice the count cannot hold is refused: 127 (no track).
    int GetVoiceTrack(int part, int voice);
    // The (score part, voice) of a voice track; track <= 0 gives part
    // -track, voice 0.
    void TrackToPartVoice(int track, int& part, int& voice) const;
    // The console writes a voice's settings into the score; a value of "no
    // change" (-1 colour, null name, negative port or channel, 0xFF program,
    // flag 5, reserve, volume or in-use, 0x7F pan or value 9) leaves it.
    void ApplyVoiceSettingsToScore(int colourIndex, int scorePart, int part, int voice,
                                   std::int32_t colour, const char* name, int port, int channel,
                                   int program, int flag5, int reserve, int volume, int pan,
                                   int value9, int inUse, bool markModified);
    // The console changed a voice colour of the bound score: its views and
    // this document's are redrawn.
    void VoiceColoursChanged();
    // The MIDI flag byte of the bound score's voice of `track`, which the
    // console shows as the voice's lock; 0 unbound or without a MIDI table.
    int GetTrackVoiceFlags(int track) const;
    // The ports' volumes and the general transposition into the score.
    void SyncPortVolumesToScore();
    // A notation-linked note's velocity into its "not~" record.
    void UpdateVovNoteFromEvent(const CMidiEvent& event);
    // The store's answer for the single voice in use of the track's part;
    // `voice` receives it. 0 when it could not answer.
    int GetTrackPartVoice(int track, std::uint8_t& voice);
    void SetScoreTempo(int bpm);
    // The track's display name becomes the part name of its part.
    void PushTrackNameToVov(int track);
    // How the console colours voices: 3 stand-alone, else the view's
    // option (5 for 0).
    int GetColorMode() const override;
    int GetColourCount() const;
    // The colour of entry i of the score's voice colours; -1 without any.
    std::int32_t GetVovVoiceColor(int index) const;
    // The transposition of part i of the score part selected in the work
    // cursor; 0 outside the parts.
    int GetPartTransposition(int part) const;
    // The score document this one mirrors; null when stand-alone.
    IBoundScore* FindBoundScoreDoc() const;

    // --- State ------------------------------------------------------------------
    std::uint16_t m_wSoloKey = kNoKey;
    // Semitones added to all output (the console's).
    std::int8_t m_nGeneralTransposition = 0;
    bool m_bConsoleVisible = false;
    bool m_bPlayBarVisible = false;
    // The last notation position sent to the score view.
    std::int32_t m_nLastDisplayKey = 0;
    // The channel MIDI thru forces (-1: keep) and the value beside it.
    std::int32_t m_nThruChannel = -1;
    std::int32_t m_nThruValue = -1;
    // The key of the next channel-value message.
    std::uint16_t m_wMessageKey = kNoKey;
    // The input devices listened to and the output ports played through.
    std::uint32_t m_dwInputMask = 1;
    std::uint32_t m_dwOutputMask = 1;

    // The score's voice colour of a voice track's pair byte.
    std::uint32_t GetScoreVoiceColor(int voice) override;
    int QueryTrackStaff(int slot, std::uint8_t& staff) override;
    // The name of a program on a channel through the definition `bank` of
    // its output port: its drum names when the definition makes the channel
    // a drum channel, else its instrument names.
    std::string GetInstrumentName(std::uint16_t mapEntry, int bank, int program,
                                  bool drum) override;
    // The console's refresh of a key's columns, when there is a console.
    void RefreshConsoleKey(std::uint16_t key, int first, int last);

private:
    // IMidiViews: the song's way out to the views and the console.
    void UpdateAllViews(const void* sender, int hint, const CMidiHint* object) override;
    void NotifyMidiControls(int code, int argument) override;
    void TrackNameChanged(int slot) override;

    // Shows the console and the play bar as their flags say.
    void ShowControlsByFlags();
    // Selects `part` on the work cursor unless it is the one selected.
    bool SelectWorkScorePart(int part) const;

    std::optional<CTimerLink> m_TimerLink;
    IMidiControls* m_pControls = nullptr;
    ISaveFileDialog* m_pSaveDialog = nullptr;
    std::vector<IMidiDocView*> m_aViews;

    std::string m_strTitle;
    std::string m_strPathName;

    ScoreHeader* m_pBoundHeader = nullptr;
    ScoreContext* m_pBoundContext = nullptr;
    IBoundScore* m_pBoundScore = nullptr;
    platform::IMessageTarget* m_pScoreView = nullptr;

    int m_nPendingDisplayMessages = 0;
    bool m_bDisplayMessagesOn = true;

    // Last: it reaches the document's members while it stops.
    CMidiPlayer m_Player;
};
