/*
 * Connects the application's MIDI interfaces to the timer library, the MIDI inputs and the MIDI
 * documents. Construction installs an input provider and destruction puts the previous one back.
 * InitTimerDll publishes the input list and loads the timer library, whose messages then reach a
 * document through the thin handlers here. Documents and views are made on request from the
 * services gathered in this object, so the message target should be set before the first document
 * is made.
 */
#include "midi/app/playback_seams.h"

#include "app/app.h"
#include "app/main_frame.h"
#include "platform/message_target.h"
#include "midi/playback/device_lists.h"
#include "midi/app/console_link.h"
#include "midi/app/invis_view.h"
#include "midi/app/midi_document.h"
#include "midi/playback/midi_input.h"
#include "midi/playback/qt_save_file_dialog.h"
#include "platform/alsa_midi_inputs.h"
#include "platform/sound_ports.h"
#include "platform/synth_output.h"
#include "platform/timer_dll.h"

namespace
{

// The message number that maps to index 0: 0x50E, for example, gives index 2. Messages passed to
// OnChannelValueMessage must not lie below it, or the index turns negative.
constexpr std::uint32_t kFirstChannelValue = 0x50C;

} // namespace

CPlaybackSeams::CPlaybackSeams(PortMaker makePorts, platform::IMidiInputs* inputs)
    : m_fnMakePorts(std::move(makePorts))
{
    // The ALSA inputs are created only when the caller supplies none. A supplied provider is not
    // owned and has to outlive this object.
    if (inputs == nullptr) {
        m_pOwnInputs = std::make_unique<platform::CAlsaMidiInputs>();
        inputs = m_pOwnInputs.get();
    }
    m_pInputs = inputs;
    m_pPreviousInputs = SetMidiInputs(m_pInputs);
}

CPlaybackSeams::~CPlaybackSeams()
{
    ::CloseMidiInputs();
    // Restored only after the inputs are closed, so the close still runs with this object's
    // provider installed; m_pOwnInputs is destroyed after this body.
    SetMidiInputs(m_pPreviousInputs);
}

// Returns no value on success and the reason as text on failure. LoadTimerDll reports failure with
// 0.
std::optional<std::string> CPlaybackSeams::InitTimerDll()
{
    platform::TimerLibrarySetup setup;
    // A synthesizer that does not load is told when a playback first needs
    // it, with its reason.
    setup.aPorts = m_fnMakePorts ? m_fnMakePorts() : platform::MakeSoundPorts();
    SetMidiInputDevices(m_pInputs->List());
    if (platform::LoadTimerDll(false, std::move(setup)) == 0)
        return std::string("the clock thread of the timer library cannot start");
    return std::nullopt;
}

void CPlaybackSeams::StartBackgroundLoads()
{
    // Until now a port that needed the synthesizer loaded it itself.
    platform::StartSynthLoads();
}

void CPlaybackSeams::CloseTimerDll()
{
    platform::UnloadTimerDll();
}

int CPlaybackSeams::CountMidiInputDevices()
{
    // Counts the list that InitTimerDll stored; the provider is not asked again.
    return static_cast<int>(GetMidiInputDevices().size());
}

void CPlaybackSeams::OpenMidiInputs(std::uint32_t mask)
{
    ::OpenMidiInputs(mask);
}

void CPlaybackSeams::CloseMidiInputs()
{
    ::CloseMidiInputs();
}

void CPlaybackSeams::SetPlayPosition(CMidDoc& doc, std::int32_t status, std::int32_t tick)
{
    doc.SetPlayPosition(status, tick);
}

void CPlaybackSeams::OnTimerTakenEvent(CMidDoc& doc, int flag)
{
    doc.OnTimerTakenEvent(flag != 0);
}

void CPlaybackSeams::SetPlayTime(CMidDoc& doc, std::int32_t time)
{
    doc.m_nPlayPosition = time;
}

void CPlaybackSeams::OnTempoMessage(CMidDoc& doc, std::uint32_t id, std::int32_t value)
{
    doc.OnTempoMessage(id, value);
}

void CPlaybackSeams::OnChannelValueMessage(CMidDoc& doc, std::uint32_t message, std::uint32_t key,
                                           std::int32_t time)
{
    doc.OnChannelValueMessage(static_cast<int>(message - kFirstChannelValue), key, time);
}

void CPlaybackSeams::SetMessageKey(CMidDoc& doc, std::uint32_t track)
{
    doc.SetMessageKey(track);
}

platform::IMessageTarget* CPlaybackSeams::PlaybackView(CMidDoc& doc)
{
    // An unbound document has no view to offer, so callers must accept null.
    return doc.IsBound() ? doc.GetScoreView() : nullptr;
}

void CPlaybackSeams::Rewind(CMidDoc& doc)
{
    doc.Rewind();
}

void CPlaybackSeams::PlayPause(CMidDoc& doc)
{
    doc.PlayPause(false);
}

std::unique_ptr<CDocument> CPlaybackSeams::MakeDocument(CDocTemplate& docTemplate)
{
    CApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    // Made on first need, once a main frame exists, then shared by later documents. This object
    // keeps ownership; the services carry only a plain pointer.
    if (frame != nullptr && m_pSaveDialog == nullptr)
        m_pSaveDialog = std::make_unique<CQtSaveFileDialog>(frame);
    MidDocServices services;
    services.pTimer = platform::GetTimerLibrary();
    services.pSaveDialog = m_pSaveDialog.get();
    services.pWindow = m_pWindow;
    services.pControls = ProgramMidiControls();
    return std::make_unique<CMidiDocument>(docTemplate, services, frame);
}

CView* CPlaybackSeams::MakeView(CDocument& document)
{
    auto* midi = dynamic_cast<CMidiDocument*>(&document);
    // Null for a document of another class. A new view is handed to the caller and not kept here.
    return midi != nullptr ? new CInvisView(*midi) : nullptr;
}

void CPlaybackSeams::CreatePlayBar()
{
    CreateMiniConsoleBar();
}
