/*
 * Gives the MIDI code what it needs from the application: the main window, document templates,
 * dialogs, the status bar, the wait cursor and delayed note stops. The application and its frame
 * are looked up at each call, so the methods also work before a main window exists, with fewer
 * services or a fallback. The object owns the save dialog, the bound scores and the free-standing
 * documents, and hands out plain pointers to the first two.
 */
#include "midi/app/app_midi_link_frames.h"

#include "app/app.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/main_frame.h"
#include "midi/app/bound_score_document.h"
#include "midi/app/console_link.h"
#include "midi/notation/score/midi_to_notation.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/instrument_settings_dlg.h"
#include "midi/playback/midi_devices_dialog.h"
#include "midi/playback/qt_save_file_dialog.h"
#include "platform/string_table.h"
#include "platform/timer_dll.h"
#include "vovdoc/score_object.h"

#include <QApplication>
#include <QStatusBar>
#include <QTimer>

namespace
{

CMainFrame* mainFrame()
{
    const CApp* app = GetApp();
    return app != nullptr ? app->GetMainFrame() : nullptr;
}

const CDocTemplate* templateOf(int kind)
{
    const CApp* app = GetApp();
    return app != nullptr ? app->GetDocTemplate(kind) : nullptr;
}

// The template text's field of the filter extension, and of the name new
// documents are numbered after.
constexpr int kDocStringExtension = 4;
constexpr int kDocStringNewName = 1;

} // namespace

// Constructor and destructor are defined here, where the classes held by the owning pointers are
// complete and can be deleted.
CAppMidiLinkFrames::CAppMidiLinkFrames() = default;
CAppMidiLinkFrames::~CAppMidiLinkFrames() = default;

int CAppMidiLinkFrames::MidiToNotation(ScoreHeader* header, CScore* score, CMidDoc& source,
                                       bool& empty)
{
    // The leading :: reaches the free function; without it the method would call itself.
    const int result = ::MidiToNotation(header, score, source, empty);
    // The new score's own MIDI document is the one to go on with.
    if (result != 0 && score != nullptr)
        if (CMidDoc* bound = MidiLinkFind(header, score->GetContext()))
            bound->MakeCurrent();
    return result;
}

void CAppMidiLinkFrames::ReportDrumChannelLeftOut()
{
    // "The drum channel was not converted."
    constexpr int kIdsDrumChannelLeftOut = 49608;
    // Without a main frame the message is dropped.
    if (CMainFrame* frame = mainFrame())
        frame->statusBar()->showMessage(
            QString::fromUtf8(platform::LoadString(kIdsDrumChannelLeftOut)));
}

bool CAppMidiLinkFrames::HasMainFrame() const
{
    return mainFrame() != nullptr;
}

MidDocServices CAppMidiLinkFrames::DocumentServices()
{
    MidDocServices services;
    services.pTimer = platform::GetTimerLibrary();
    CMainFrame* frame = mainFrame();
    // Without a frame only the timer library is filled in; the other services stay as
    // MidDocServices sets them up.
    if (frame == nullptr)
        return services;
    // Created at the first request and kept, since the services carry only a plain pointer to it.
    if (m_pSaveDialog == nullptr)
        m_pSaveDialog = std::make_unique<CQtSaveFileDialog>(frame);
    services.pSaveDialog = m_pSaveDialog.get();
    services.pWindow = &frame->TimerMessageTarget();
    services.pControls = ProgramMidiControls();
    return services;
}

std::string CAppMidiLinkFrames::TemplateFilter(int kind) const
{
    const CDocTemplate* docTemplate = templateOf(kind);
    // Falls back on the base class's filter when there is no application or no template of this
    // kind.
    return docTemplate != nullptr ? docTemplate->GetDocString(kDocStringExtension)
                                  : IMidiLinkFrames::TemplateFilter(kind);
}

std::string CAppMidiLinkFrames::DefaultTitle() const
{
    const CDocTemplate* midi = templateOf(kDocKindMidi);
    return midi != nullptr ? midi->GetDocString(kDocStringNewName) : std::string();
}

std::optional<MidiDevicesChoice> CAppMidiLinkFrames::AskMidiDevices(CMidDoc& document)
{
    return ::AskMidiDevices(document, mainFrame());
}

void CAppMidiLinkFrames::RunInstrumentDialog(CMidDoc& document, int track, int channel)
{
    RunInstrumentSettingsDialog(document, track, channel, mainFrame());
}

void CAppMidiLinkFrames::BeginWaitCursor()
{
    // Qt stacks override cursors, so each call needs its own EndWaitCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CAppMidiLinkFrames::EndWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

// Each call makes a new bound score for the header and destroys the earlier one, so a pointer
// returned before for the same header is no longer valid.
IBoundScore* CAppMidiLinkFrames::BoundScore(ScoreHeader* header)
{
    auto& bound = m_aBoundScores[header];
    bound = std::make_unique<CBoundScoreDocument>(header);
    return bound.get();
}

void CAppMidiLinkFrames::ReleaseBoundScore(ScoreHeader* header)
{
    // Ends the life of the pointer BoundScore returned; a header without an entry is ignored.
    m_aBoundScores.erase(header);
}

void CAppMidiLinkFrames::StopNoteLater(int port, int channel, int note, int delayMs)
{
    // The library is looked up when the time comes: it may be unloaded by
    // then.
    QTimer::singleShot(delayMs, qApp, [port, channel, note] {
        if (platform::CTimerLibrary* library = platform::GetTimerLibrary())
            library->StopNote(port, channel, note);
    });
}

void CAppMidiLinkFrames::RemoveFreeStanding()
{
    // All documents are closed while the list still holds them, and only then released.
    for (const auto& document : m_aFreeStanding)
        CloseDocument(*document);
    m_aFreeStanding.clear();
}
