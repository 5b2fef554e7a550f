/*
 * Passes the application's questions and orders about the MIDI side of a score on to the link
 * functions, which take the score as its document's header plus its context. Unbound documents are
 * the exception: counting adds the free-standing ones held in m_Frames, and creation goes through
 * the MIDI document template.
 */
#include "midi/conversion/app_score_midi_link.h"

#include "app/app.h"
#include "app/app_flags.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "midi/conversion/app_midi_link_frames.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace
{

ScoreContext* contextOf(CEMFDoc& doc)
{
    // A document without a score gives a null context; the callers pass it on unchanged beside the
    // header.
    CScore* score = doc.GetScore();
    return score != nullptr ? score->GetContext() : nullptr;
}

} // namespace

void CAppScoreMidiLink::SetLinkOptionDefault(bool on)
{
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

void CAppScoreMidiLink::SetNotifyWindow(CEMFDoc& doc, platform::IMessageTarget* window)
{
    MidiLinkSetNotifyWindow(doc.GetHeader(), contextOf(doc), window);
}

bool CAppScoreMidiLink::CreateUnbound()
{
    const CApp* app = GetApp();
    CDocTemplate* midi = app != nullptr ? app->GetDocTemplate(kDocKindMidi) : nullptr;
    // False also when there is no application or no MIDI template, not just when the template
    // opens nothing.
    return midi != nullptr && midi->OpenDocumentFile({}, true) != nullptr;
}
