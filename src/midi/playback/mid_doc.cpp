/*
 * Creates, loads, empties and tears down a MIDI document, and passes its changes on to the views,
 * the console, the timer library and a bound score. A new song and an opened file take the same
 * path: the song is built, its measures are fitted, AfterLoad resets settings and shows the
 * controls, and SendChannelSetup sends the starting values. The output device table and the
 * current document are shared by the whole process, which is why many methods call MakeCurrent
 * before they touch the song. The console, the timer and the bound score are optional, so calls to
 * them sit behind null tests.
 */
#include "midi/playback/mid_doc.h"

#include "app/app_settings.h"
#include "midi/playback/bound_score.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc_view.h"
#include "midi/playback/midi_controls.h"
#include "midi/playback/midi_device_masks.h"
#include "midi/playback/midi_file_names.h"
#include "midi/playback/midi_input.h"
#include "midi/playback/instrument_names.h"
#include "midi/playback/port_instrument_names.h"
#include "midi/playback/playback_codes.h"
#include "midi/sequence/smf_file.h"
#include "platform/message_target.h"
#include "platform/path_parts.h"
#include "platform/string_table.h"
#include "platform/timer_library.h"

#include <algorithm>
#include <stdexcept>

namespace
{

using playback::kDrawQueuedNotes;
// Display messages go off above this many pending and come on again at the
// lower mark.
constexpr int kDisplayMessagesOff = 39;
constexpr int kDisplayMessagesOn = 20;
// The console's notification of a change of devices (13) and the rows of
// every track and slot.
constexpr int kRowsDevices = 13;
constexpr int kAllTracks = 127;
constexpr int kAllSlots = 255;

// Row 0 of the output device table: the built-in synthesizer.
constexpr int kIdsBuiltInSynthesizer = 24704;

} // namespace

CMidDoc::CMidDoc(const MidDocServices& services)
    : m_pControls(services.pControls), m_pSaveDialog(services.pSaveDialog),
      m_Player(*this, services.pTimer, services.pWindow)
{
    RegisterMidiDoc(this);
    MakeCurrent();
    SetViews(this);
    if (services.pTimer != nullptr) {
        m_TimerLink.emplace(*services.pTimer);
        SetTimer(&*m_TimerLink);
    }

    // The output ports of the timer library fill the device table, every
    // time a document is made.
    MidiOutputTable& table = GetOutputDeviceTable();
    table.aRows[0].strName = platform::LoadString(kIdsBuiltInSynthesizer);
    if (services.pTimer != nullptr) {
        // Row 0 must exist even when the library reports no ports, so the count is at least 1; it
        // is also cut to the table's size. With a count of 3, the loop below names rows 1 and 2
        // and leaves row 0 its built-in name.
        table.nCount = std::clamp(services.pTimer->CountOutputPorts(), 1, kMidiOutputPorts);
        for (int port = 1; port < table.nCount; ++port)
            table.aRows[static_cast<std::size_t>(port)].strName =
                services.pTimer->OutputPortName(port);
        // Unlike the naming loop, this one starts at 0, because the built-in synthesizer's row
        // needs the flag too.
        for (int port = 0; port < table.nCount; ++port)
            table.aRows[static_cast<std::size_t>(port)].bSideVolumes =
                services.pTimer->OutputPortHasSideVolumes(port);
    }

    const MidiDeviceMasks masks = ReadMidiDeviceMasks();
    SetMaskBytes(masks);
    m_dwInputMask = masks.dwInputs;
    m_dwOutputMask = PlayerOutputMask(masks.dwOutputs);
}

CMidDoc::~CMidDoc()
{
    // The player's cursor walks the tracks that go below.
    if (m_Player.IsActive() || m_Player.GetRing() != 0)
        m_Player.Stop(false);
    // The song's events still reach the views and the timer while the
    // context empties it; neither must outlive this object's part.
    GetSequence().DeleteAllTracks(*this);
    SetViews(nullptr);
    SetTimer(nullptr);
    UnregisterMidiDoc(this);
}

void CMidDoc::MakeCurrent()
{
    SetCurrentMidiDoc(this);
}

// ---- Lifecycle and files ----------------------------------------------------------

bool CMidDoc::OnNewDocument()
{
    return NewSong(false);
}

bool CMidDoc::OnOpenDocument(const std::string& path)
{
    return OpenMidiFile(path, true);
}

bool CMidDoc::OnSaveDocument(const std::string& path)
{
    return SaveMidiFile(path, GetFileKind());
}

bool CMidDoc::NewSong(bool showConsole)
{
    MakeCurrent();
    // Edit recording is off while the song is built, and it comes back on before the result is
    // tested, so a failed build does not leave it off.
    m_bEditRecording = false;
    const bool made = GetSequence().NewSong(*this);
    m_bEditRecording = true;
    if (!made)
        return false;
    FitMeasuresToSongLength();
    return AfterLoad(showConsole) && SendChannelSetup(0, true, false) != 0;
}

bool CMidDoc::OpenMidiFile(const std::string& path, bool showConsole)
{
    MakeCurrent();
    // The steps run left to right and stop at the first failure: measures are fitted only to a
    // song that was read, and the controls appear only once the measures fit.
    if (!LoadMidiFile(*this, path) || !FitMeasuresToSongLength() || !AfterLoad(showConsole))
        return false;
    // The folder is remembered once the load has succeeded. If the channel setup below then
    // returns 0, the method reports failure although the folder has changed and the song stays
    // loaded.
    g_strDirSaveMIDI = platform::GetDirectoryPart(path, true);
    return SendChannelSetup(0, true, false) != 0;
}

bool CMidDoc::AfterLoad(bool showConsole)
{
    MakeCurrent();
    CMidiSequence& sequence = GetSequence();
    // A format 0 file holds its tempo and its notes in a single track, so no track is set apart
    // for tempo there.
    if (sequence.GetTrackCount() > 0 && sequence.GetHeader().m_wFormat != 0) {
        if (CMidiTrack* first = sequence.GetTrackByNumber(0)) {
            first->SetFlags(first->GetFlags() | CMidiTrack::kTempoTrack);
            first->SetOrdinal(0);
        }
    }
    SetModifiedFlag(false);
    ResetPartSettings(false);
    RemapDisabledPorts();
    if (showConsole) {
        m_bConsoleVisible = true;
        ShowMidiControls(kMidiConsole, true, true, false);
    }
    m_bPlayBarVisible = true;
    ShowMidiControls(kMidiPlayBar, true, true, false);
    // Prepared at the beginning and stopped at once: the library keeps the
    // timing of the beginning.
    m_Player.Start(sequence, m_wFileWholeNoteTicks / 96, 1, true);
    m_Player.Stop(true);
    return true;
}

void CMidDoc::DeleteContents()
{
    MakeCurrent();
    // The last argument keeps this hiding from converting the song to a score, which ToggleConsole
    // allows.
    ShowMidiControls(kMidiConsole, false, true, false);
    // Another open MIDI document still needs the play bar and the play position, so they are put
    // away only when no more than one document is registered.
    if (CountMidiDocuments() <= 1) {
        m_Player.Stop(true);
        SetPlayPosition(1, INT_MAX);
        ShowMidiControls(kMidiPlayBar, false, true, false);
    }
    ResetPartSettings(false);
    // Emptying the song also puts the play position and range back.
    GetSequence().DeleteContents(*this);
    GetMeasureTable().Clear();
}

// ---- Titles and paths ---------------------------------------------------------------

void CMidDoc::SetPathName(const std::string& path)
{
    if (path.empty())
        return;
    m_strPathName = path;
    m_strTitle = platform::GetFileTitlePart(path);
}

void CMidDoc::SetTitleFromScore()
{
    const IBoundScore* score = FindBoundScoreDoc();
    if (score == nullptr)
        return;
    m_strTitle = MidiNameOfScoreName(score->GetTitle());
    m_strPathName = MidiNameOfScoreName(score->GetPathName());
}

std::string CMidDoc::GetBaseTitle(bool whole) const
{
    if (whole)
        return m_strTitle;
    // Only the last dot counts: "song.v2.mid" gives "song.v2", and a title without a dot comes
    // back whole.
    const std::size_t dot = m_strTitle.rfind('.');
    return dot == std::string::npos ? m_strTitle : m_strTitle.substr(0, dot);
}

void CMidDoc::UpdateFrameTitles()
{
    for (IMidiDocView* view : m_aViews) {
        const std::string old = view->GetFrameCaption();
        // A caption "Old.mid:2" under the title "New.mid" becomes "New.mid:2", so the window
        // number survives; without a colon the caption is just the title.
        const std::size_t colon = old.find(':');
        view->SetFrameCaption(GetBaseTitle(true) +
                              (colon == std::string::npos ? std::string() : old.substr(colon)));
    }
}

// ---- Views and notification ---------------------------------------------------------

void CMidDoc::AddView(IMidiDocView* view)
{
    // Null and repeated views are ignored, so a view gets one OnUpdate per change. The list holds
    // plain pointers and deletes none of them, so a view must be removed before it is destroyed.
    if (view != nullptr && std::find(m_aViews.begin(), m_aViews.end(), view) == m_aViews.end())
        m_aViews.push_back(view);
}

void CMidDoc::RemoveView(IMidiDocView* view)
{
    std::erase(m_aViews, view);
}

void CMidDoc::Notify(const void* view, int hint, const CMidiHint* object)
{
    MakeCurrent();
    CMidiContext::Notify(view, hint, object);
}

void CMidDoc::NotifyLyricsChanged()
{
    // A change made while the busy count is above zero does not put the document out of step with
    // its score.
    if (IsBound() && m_nBusy == 0)
        m_bInStep = false;
    if (m_bNoConsole)
        return;
    const CMidiHint hint;
    UpdateAllViews(nullptr, kHintLyrics, &hint);
}

void CMidDoc::UpdateAllViews(const void* sender, int hint, const CMidiHint* object)
{
    // The loop walks the live vector, so OnUpdate must not add or remove views: that would
    // invalidate the iteration.
    for (IMidiDocView* view : m_aViews)
        view->OnUpdate(sender, hint, object);
}

void CMidDoc::NotifyMidiControls(int code, int argument)
{
    NotifyMidiControls(0, code, argument);
}

int CMidDoc::NotifyMidiControls(int state, int code, int argument)
{
    if (m_bNoConsole || m_pControls == nullptr)
        return 0;
    return m_pControls->Notify(state, code, argument);
}

void CMidDoc::TrackNameChanged(int slot)
{
    if (m_pControls != nullptr)
        m_pControls->NotifyRows(kHintTrackRenamed, 0, 0, slot, kAllSlots);
    PushTrackNameToVov(slot);
}

void CMidDoc::ShowMidiControls(int which, bool show, bool visible, bool convert)
{
    if (m_pControls == nullptr)
        return;
    m_pControls->Show(which, show, visible);
    // The console is hidden first, and conversion follows only if the caller asked for it and no
    // bound score is found.
    if (which == kMidiConsole && !show && convert && FindBoundScoreDoc() == nullptr)
        m_pControls->ConvertToScore(*this);
}

void CMidDoc::RefreshConsoleKey(std::uint16_t key, int first, int last)
{
    if (m_pControls != nullptr)
        m_pControls->RefreshKey(key, first, last);
}

// ---- Display messages ---------------------------------------------------------------

bool CMidDoc::OnDisplayMessageSent()
{
    // Messages count even while they are off. The 40th pending one switches them off and posts a
    // single flush; the 41st only returns false, because the flag is already down.
    ++m_nPendingDisplayMessages;
    if (m_bDisplayMessagesOn && m_nPendingDisplayMessages > kDisplayMessagesOff) {
        m_bDisplayMessagesOn = false;
        if (IsBound() && m_pScoreView != nullptr)
            m_pScoreView->Post(kDrawQueuedNotes, 0, m_nLastDisplayKey);
    }
    return m_bDisplayMessagesOn;
}

void CMidDoc::OnDisplayMessageAck(std::uint32_t message)
{
    // The flush was never counted as sent, whoever posted it.
    if (message == kDrawQueuedNotes)
        return;
    // Messages posted before the score was bound to this document anew are
    // acknowledged here too: the count never goes below none pending.
    m_nPendingDisplayMessages = std::max(0, m_nPendingDisplayMessages - 1);
    // The gap between the marks stops the flag from flipping on every message: after going off at
    // 40, it stays off at 21 and comes on at 20.
    if (!m_bDisplayMessagesOn && m_nPendingDisplayMessages <= kDisplayMessagesOn)
        m_bDisplayMessagesOn = true;
}

// ---- Control flags ------------------------------------------------------------------

void CMidDoc::ToggleConsole(bool flag)
{
    if (flag)
        return;
    m_bConsoleVisible = !m_bConsoleVisible;
    // The flag has already flipped, so it says what to do now. Conversion is allowed here, so
    // hiding the console of a file without a score can turn it into one.
    ShowMidiControls(kMidiConsole, m_bConsoleVisible, true, true);
}

bool CMidDoc::IsControlVisible(int which) const
{
    return which != kMidiConsole ? m_bPlayBarVisible : m_bConsoleVisible;
}

// ---- Commands -----------------------------------------------------------------------

void CMidDoc::OnRefreshMidi()
{
    MakeCurrent();
    RefreshFromScore();
}

void CMidDoc::RefreshFromScore()
{
    if (m_pBoundScore == nullptr)
        return;
    // The range is saved here and written back last, so that neither the rebuild nor the
    // notifications after it can leave it changed.
    const std::int32_t start = m_nPlayRangeStart;
    const std::int32_t end = m_nPlayRangeEnd;
    m_pBoundScore->RebuildMidiKeepCursor();
    NotifyLyricsChanged();
    SetModifiedFlag(false);
    m_nPlayRangeStart = start;
    m_nPlayRangeEnd = end;
}

void CMidDoc::OnMidiDevices(const MidiDevicesChoice& choice)
{
    MakeCurrent();
    const MidiDeviceMasks masks{choice.dwInputs, choice.dwOutputs};
    WriteMidiDeviceMasks(masks);
    g_AppBlock.m_dwMidiInMask = choice.dwInputs;
    OpenMidiInputs(choice.dwInputs);
    m_dwInputMask = choice.dwInputs;
    m_dwOutputMask = choice.dwOutputs;
    SetMaskBytes(masks);
    m_nThruChannel = -1;
    m_nThruValue = -1;
    // The new masks have to be in place before this call, which moves tracks off the ports they
    // disable.
    RemapDisabledPorts();
    if (m_pControls != nullptr) {
        m_pControls->NotifyRows(kRowsDevices, 0, 0, kAllTracks, kAllSlots);
        m_pControls->ReloadDevices();
    }
    SendTimerMessage(0x99000000u, choice.dwOutputs);
}

InstrumentSettingsStart CMidDoc::GetInstrumentSettingsStart(int track, int channel) const
{
    // The defaults mean every port and every bank, and each early return below hands them back
    // together with the copied table.
    InstrumentSettingsStart start;
    start.table = GetOutputDeviceTable();
    if (track == CMidiSequence::kNoTrack || channel == 0xFF)
        return start;
    const CMidiTrack* slot = nullptr;
    try {
        // A slot number outside the song throws, and is answered like a missing track, with the
        // defaults.
        slot = GetSequence().GetTrackBySlot(track);
    } catch (const std::out_of_range&) {
        return start;
    }
    if (slot == nullptr)
        return start;
    // The low 11 bits hold port and channel: 0x123 is port 18, channel 3. The mask lets through
    // values up to 0x7FF, so the test below turns away those beyond the settings array before it
    // is indexed.
    const std::uint16_t key = slot->GetChannelMapEntry(channel) & 0x7FF;
    if (key >= kChannelKeys)
        return start;
    start.nPort = key >> 4;
    start.nDefinition = m_aChannelSettings[key].wInstrument;
    start.bAll = false;
    return start;
}

std::string CMidDoc::GetInstrumentName(std::uint16_t mapEntry, int bank, int program,
                                       bool /*drum*/)
{
    const int port = (mapEntry >> 4) & 0x1F;
    const int channel = mapEntry & 0x0F;
    const MidiInstrumentDefinition& definition =
        PortDefinition(GetOutputDeviceTable(), port, bank);
    // Bit n of the mask makes channel n a drum channel. Entry 0x29 is port 2, channel 9, so a mask
    // of 0x0200 selects the drum names. The caller's own drum argument is not used.
    if ((definition.wDrumChannels >> channel) & 1)
        return DrumName(program, definition.nDrumSet);
    return InstrumentName(program, definition.nInstrumentSet);
}

void CMidDoc::OnInstrumentSettings(const MidiOutputTable& table)
{
    // The table is replaced before the notifications, so views and console rows that read it while
    // redrawing find the new one.
    GetOutputDeviceTable() = table;
    MakeCurrent();
    if (!m_bNoConsole)
        UpdateAllViews(nullptr, kHintInstrumentSettings, nullptr);
    if (m_pControls != nullptr)
        m_pControls->NotifyRows(kHintInstrumentSettings, 0, 0, kAllTracks, kAllSlots);
}

// ---- Binding ----------------------------------------------------------------------

void CMidDoc::Bind(ScoreHeader* header, ScoreContext* context, IBoundScore* score)
{
    m_pBoundHeader = header;
    m_pBoundContext = context;
    m_pBoundScore = score;
    // Being bound follows the context alone, while FindBoundScoreDoc tests the header, so the
    // pointers should be set and cleared together.
    m_bBound = context != nullptr;
}

void CMidDoc::Unbind()
{
    Bind(nullptr, nullptr, nullptr);
    // Bind leaves the score view alone, so it is cleared separately; otherwise display messages
    // could still be aimed at the old view.
    m_pScoreView = nullptr;
}

void CMidDoc::OnPlayPauseCommand()
{
    // The score gets the command first. If there is none, or it declines by returning false, this
    // document plays or pauses by itself.
    if (IBoundScore* score = FindBoundScoreDoc(); score != nullptr && score->PostPlayCommand())
        return;
    PlayPause(false);
}

IBoundScore* CMidDoc::FindBoundScoreDoc() const
{
    return m_pBoundHeader != nullptr ? m_pBoundScore : nullptr;
}
