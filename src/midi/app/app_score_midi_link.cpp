/*
 * Passes the application's score/MIDI requests on to the binding functions, which take a score's
 * header together with its context. The per-document calls build that pair from the CEMFDoc, the
 * context being reached through the document's score. Playback options go to the converter's own
 * setters instead, with a context when a menu command changes one and with null when the stored
 * ones are applied. The class holds nothing but a reference to the frames object, which therefore
 * has to outlive it.
 */
#include "midi/app/app_score_midi_link.h"

#include "app/app.h"
#include "app/app_flags.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "midi/app/app_midi_link_frames.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/playback_options.h"
#include "midi/playback/mid_doc.h"
#include "store/score_header.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace
{

// Null when the document has no score. The callers below pass that null on without checking it, so
// a missing score is left for the bridge to answer.
ScoreContext* contextOf(CEMFDoc& doc)
{
    CScore* score = doc.GetScore();
    return score != nullptr ? score->GetContext() : nullptr;
}

// A menu command's rebuild shows "MIDI creation, please wait..." and
// starts from the document's first cursor.
constexpr int kOptionRebuildCursor = 0;
constexpr int kOptionRebuildText = 256;

// The converter's setter and getter of an option.
struct OptionAccess {
    int (*set)(int value, ScoreContext* context, int cursor, int textId);
    int (*get)();
};

OptionAccess accessOf(PlaybackOption option)
{
    switch (option) {
    case PlaybackOption::LockToTimeSig:
        return {SetLockToTimeSigOption, GetLockToTimeSigOption};
    case PlaybackOption::GraceBeforeBeat:
        return {SetGraceNoteTimingOption, GetGraceNoteTimingOption};
    case PlaybackOption::Swing:
        return {SetSwingOption, GetSwingOption};
    case PlaybackOption::TrillsUp:
        break;
    }
    // TrillsUp breaks out of the switch to arrive here, which gives the function a result on every
    // path. A new enumerator without a case of its own would also end up on the trill option.
    return {SetTrillOption, GetTrillOption};
}

} // namespace

void CAppScoreMidiLink::SetPlaybackOptions(bool lockToTimeSig, bool graceBeforeBeat, bool swing,
                                           bool trillsUp)
{
    SetLockToTimeSigOption(lockToTimeSig ? 1 : 0, nullptr, 0, 0);
    SetGraceNoteTimingOption(graceBeforeBeat ? 1 : 0, nullptr, 0, 0);
    SetSwingOption(swing ? 1 : 0, nullptr, 0, 0);
    SetTrillOption(trillsUp ? 1 : 0, nullptr, 0, 0);
}

// The optional returned here is never empty, since any nonzero value from the getter reads as true
// and zero reads as false.
std::optional<bool> CAppScoreMidiLink::GetPlaybackOption(PlaybackOption option)
{
    return accessOf(option).get() != 0;
}

void CAppScoreMidiLink::SetPlaybackOption(CEMFDoc& doc, PlaybackOption option, bool on)
{
    // The scope has a name so that it lives until the function ends. An unnamed temporary would be
    // destroyed at the semicolon, before the setter starts its rebuild.
    const CCurrentScoreScope scope(doc.GetHeader());
    accessOf(option).set(on ? 1 : 0, contextOf(doc), kOptionRebuildCursor, kOptionRebuildText);
}

void CAppScoreMidiLink::SetLinkOptionDefault(bool on)
{
    // No single score is meant, hence the null header and context. The word passed is either the
    // link flag's bit or 0.
    MidiLinkSetMidiOption(nullptr, nullptr, on ? static_cast<int>(kAppFlagMidiLinkStart) : 0);
}

int CAppScoreMidiLink::CountUnbound()
{
    return MidiLinkCountUnbound() + static_cast<int>(m_Frames.m_aFreeStanding.size());
}

void CAppScoreMidiLink::RemoveUnbound()
{
    m_Frames.RemoveFreeStanding();
}

void CAppScoreMidiLink::RenameBound(CEMFDoc& doc, const std::string& path,
                                    const std::string& title)
{
    MidiLinkRenameDoc(doc.GetHeader(), contextOf(doc), path, title);
}

int CAppScoreMidiLink::SaveMidiFile(CEMFDoc& doc, const std::string& path, int kind)
{
    return MidiLinkSaveMidiFile(doc.GetHeader(), contextOf(doc), path, kind);
}

bool CAppScoreMidiLink::IsPlaying(CEMFDoc& doc)
{
    return MidiLinkIsPlaying(doc.GetHeader(), contextOf(doc)) != 0;
}

bool CAppScoreMidiLink::IsMidiModified(CEMFDoc& doc)
{
    // An unbound score gives false, just as a bound one without changes does. IsBound tells the
    // two apart.
    const CMidDoc* midi = MidiLinkFind(doc.GetHeader(), contextOf(doc));
    return midi != nullptr && midi->IsModified();
}

void CAppScoreMidiLink::RefreshParts(CEMFDoc& doc, int flag)
{
    MidiLinkRefreshParts(doc.GetHeader(), contextOf(doc), flag);
}

void CAppScoreMidiLink::SetNotifyWindow(CEMFDoc& doc, platform::IMessageTarget* window)
{
    MidiLinkSetNotifyWindow(doc.GetHeader(), contextOf(doc), window);
}

bool CAppScoreMidiLink::CreateUnbound()
{
    const CApp* app = GetApp();
    CDocTemplate* midi = app != nullptr ? app->GetDocTemplate(kDocKindMidi) : nullptr;
    // False covers three cases: no application object, no MIDI template, and a template that
    // returned no document.
    return midi != nullptr && midi->OpenDocumentFile({}, true) != nullptr;
}

bool CAppScoreMidiLink::IsBound(CEMFDoc& doc)
{
    return MidiLinkFind(doc.GetHeader(), contextOf(doc)) != nullptr;
}

bool CAppScoreMidiLink::CanPlayPause(CEMFDoc& doc)
{
    return MidiLinkCanPlayPause(doc.GetHeader(), contextOf(doc)) != 0;
}

void CAppScoreMidiLink::PlayPause(CEMFDoc& doc, bool fromStart)
{
    const CMidDoc* midi = MidiLinkFind(doc.GetHeader(), contextOf(doc));
    // The position to resume from is read from the bound document, so an unbound score has to
    // leave before the call below.
    if (midi == nullptr)
        return;
    // The bridge takes an explicit start position. With the document standing at 480, fromStart
    // false passes 480 and fromStart true passes 0.
    MidiLinkPlayPauseAt(doc.GetHeader(), contextOf(doc), fromStart ? 0 : midi->m_nPlayPosition);
}

bool CAppScoreMidiLink::CanStop(CEMFDoc& doc)
{
    return MidiLinkCanStop(doc.GetHeader(), contextOf(doc)) != 0;
}

void CAppScoreMidiLink::Stop(CEMFDoc& doc)
{
    MidiLinkStop(doc.GetHeader(), contextOf(doc));
}

void CAppScoreMidiLink::Rewind(CEMFDoc& doc)
{
    MidiLinkRewind(doc.GetHeader(), contextOf(doc));
}

void CAppScoreMidiLink::SetPlayRange(CEMFDoc& doc, int first, int last)
{
    MidiLinkSetPlayRange(doc.GetHeader(), contextOf(doc), first, last);
}

bool CAppScoreMidiLink::GetLoop(CEMFDoc& doc)
{
    return MidiLinkGetLoop(doc.GetHeader(), contextOf(doc)) != 0;
}

void CAppScoreMidiLink::SetLoop(CEMFDoc& doc, bool loop)
{
    MidiLinkSetLoop(doc.GetHeader(), contextOf(doc), loop ? 1 : 0);
}

void CAppScoreMidiLink::ToggleConsole(CEMFDoc& doc, int window)
{
    MidiLinkToggleConsole(doc.GetHeader(), contextOf(doc), window);
}

bool CAppScoreMidiLink::IsConsoleShown(CEMFDoc& doc, int window)
{
    return MidiLinkIsConsoleShown(doc.GetHeader(), contextOf(doc), window) != 0;
}

bool CAppScoreMidiLink::CanChooseDevices(CEMFDoc& doc)
{
    return MidiLinkCanChooseDevices(doc.GetHeader(), contextOf(doc)) != 0;
}

void CAppScoreMidiLink::ChooseDevices(CEMFDoc& doc)
{
    MidiLinkMidiDevices(doc.GetHeader(), contextOf(doc));
}

void CAppScoreMidiLink::InstrumentSettings(CEMFDoc& doc)
{
    MidiLinkInstrumentSettings(doc.GetHeader(), contextOf(doc));
}

void CAppScoreMidiLink::RebuildFromScore(CEMFDoc& doc)
{
    // The same bridge call as RefreshParts makes, with the flag fixed at 0.
    MidiLinkRefreshParts(doc.GetHeader(), contextOf(doc), 0);
}
