/*
 * Turns the store's MIDI link calls into calls of the conversion, the binding table and the
 * measure events. The refresh methods follow one pattern: mark the score's document busy, take the
 * score's conversion state, then call a free function with that state. The class adds no fields,
 * since the mode flags live in the playback options and the bindings in the link table.
 */
#include "midi/conversion/score_midi_link.h"

#include "midi/conversion/conversion_state.h"
#include "midi/conversion/linked_positions.h"
#include "midi/conversion/measure_conversion.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/midi_voice_events.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/played_articulations.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/conversion/staff_conversion.h"
#include "midi/conversion/symbol_refresh.h"
#include "store/score_cursor.h"

#include <cstdlib>

namespace
{

// The cursor's stave at `offset`.
SymbolPosition cursorPosition(ScoreContext* context, int cursor, int offset)
{
    // Everything but the offset is read from where the cursor stands now, so this must run before
    // anything moves the cursor.
    SymbolPosition at;
    at.staff = GetStaveIndex(context, cursor);
    at.offset = offset;
    at.system = GetSystemIndex(context, cursor);
    at.page = GetPageIndex(context, cursor);
    at.scorePart = GetScorePartIndex(context, cursor);
    return at;
}

} // namespace

std::uint16_t CScoreMidiLink::InsertVoiceEvent(ScoreHeader* header, ScoreContext* context,
                                               const VoiceEventRequest& request)
{
    return MidiLinkInsertVoiceEvent(header, context, request);
}

std::int32_t CScoreMidiLink::EventTime(ScoreHeader* header, ScoreContext* context, int scorePart,
                                       int staffId, int handle)
{
    // Only the low 16 bits of the handle get through, the width the measure events use.
    return MidiLinkGetEventTime(header, context, scorePart, staffId,
                                static_cast<std::uint16_t>(handle));
}

void CScoreMidiLink::RebuildBarMap(ScoreHeader* header, ScoreContext* context)
{
    MidiLinkRebuildBarMap(header, context);
}

int CScoreMidiLink::RebuildMidi(ScoreContext* context, int cursor, int textId)
{
    // The leading :: is needed: the bare name would find this method, which takes the same
    // arguments, and call itself without end.
    return ::RebuildMidi(context, cursor, textId);
}

void CScoreMidiLink::RefreshMidiFrom(ScoreContext* context, int cursor, int stave, int system,
                                     int page, int scorePart)
{
    // Declared before the state and so destroyed after it: the document stays busy until the state
    // has been let go.
    const CConversionBusy busy(context);
    CConversionStateOf state(context);
    ::RefreshMidiFrom(state.Get(), context, cursor, stave, system, page, scorePart, false);
}

void CScoreMidiLink::RefreshMidiMeasure(ScoreContext* context, int cursor, int offset)
{
    const CConversionBusy busy(context);
    CConversionStateOf state(context);
    ::RefreshMidiMeasure(state.Get(), context, cursor, offset, nullptr, nullptr);
}

void CScoreMidiLink::RefreshMidiForSymbol(ScoreContext* context, int cursor, int pair)
{
    const CConversionBusy busy(context);
    CConversionStateOf state(context);
    // An added marking covers its start to its end; a removed one the
    // measure it was in.
    const int startOffset = pair < 0 ? pair : pair & 0xFFFF;
    // A pair from 0 up packs two offsets, the start in the low 16 bits and the end in the high 16:
    // 0x00500020 runs from 0x20 to 0x50. A negative pair is a single offset, handed on as a
    // negative start and a positive end: -32 gives -32 and 32.
    const int endOffset = pair < 0 ? -pair : (pair >> 16) & 0xFFFF;
    ::RefreshMidiForSymbol(state.Get(), context, cursor,
                           cursorPosition(context, cursor, startOffset),
                           cursorPosition(context, cursor, endOffset), false);
}

void CScoreMidiLink::RefreshMidiUpTo(ScoreContext* context, int cursor, int offset, ScorePos end,
                                     int endOffset)
{
    const CConversionBusy busy(context);
    CConversionStateOf state(context);
    SymbolPosition to;
    to.staff = StaffOf(end);
    to.offset = endOffset;
    // A negative end offset sets system and page to -1, while staff and score part still come from
    // `end`.
    to.system = endOffset < 0 ? -1 : SystemOf(end);
    to.page = endOffset < 0 ? -1 : PageOf(end);
    to.scorePart = ScorePartOf(end);
    ::RefreshMidiForSymbol(state.Get(), context, cursor, cursorPosition(context, cursor, offset),
                           to, false);
}

// Rebuilds the whole score part, in spite of the name; a single page is the work of
// RefreshMidiPage.
void CScoreMidiLink::RebuildMidiPage(ScoreContext* context, int cursor, int scorePart)
{
    const CConversionBusy busy(context);
    CConversionStateOf state(context);
    ::RebuildMidiScorePart(state.Get(), context, cursor, scorePart);
}

void CScoreMidiLink::RefreshMidiPage(ScoreContext* context, int cursor, int page, int scorePart)
{
    const CConversionBusy busy(context);
    CConversionStateOf state(context);
    ::RebuildMidiPage(state.Get(), context, cursor, page, scorePart);
}

void CScoreMidiLink::RefreshMidiSystem(ScoreContext* context, int cursor, int system, int page,
                                       int scorePart)
{
    const CConversionBusy busy(context);
    CConversionStateOf state(context);
    ::RefreshMidiSystem(state.Get(), context, cursor, system, page, scorePart);
}

void CScoreMidiLink::SetTempo(ScoreHeader* header, ScoreContext* context, int tempo)
{
    // The sign of the tempo is dropped, so -90 is set as 90.
    MidiLinkSetTempo(header, context, false, 0, 0, 0, 0, std::abs(tempo), 0, 0);
}

int CScoreMidiLink::BindScore(ScoreHeader* header, ScoreContext* context)
{
    // Without a MIDI document there is nothing to bind, and the caller gets 0 before the bound
    // score is touched.
    if (MidiLinkCreateDoc(header, context) == 0)
        return 0;
    // The score document is known once its model exists: the binding is
    // made while the document makes or reads its score.
    MidiLinkSetBoundScore(header, MidiLinkFrames().BoundScore(header));
    return 1;
}

int CScoreMidiLink::RenameScore(ScoreHeader* header, ScoreContext* context, const std::string& path,
                                const std::string& title)
{
    return MidiLinkRenameDoc(header, context, path, title);
}

void CScoreMidiLink::UnbindScore(ScoreHeader* header)
{
    // The bound score is released only when the table reports a removal.
    if (MidiLinkRemoveDoc(header) != 0)
        MidiLinkFrames().ReleaseBoundScore(header);
}

void CScoreMidiLink::SetVoiceEventFlags(ScoreHeader* header, ScoreContext* context,
                                        const VoiceEventRequest& request, std::uint16_t handle)
{
    // Only whether the stave is the first of its system goes on: stave 0 gives false, staves 1 and
    // 5 both give true.
    MidiLinkSetVoiceEventFlags(header, context, RepeatMarksOf(request), request.m_nScorePart,
                               request.m_nStaffId, handle, request.m_nStave != 0);
}

void CScoreMidiLink::DeleteVoiceEvent(ScoreHeader* header, ScoreContext* context, int scorePart,
                                      int staffId, std::uint16_t handle, int stave)
{
    MidiLinkDeleteVoiceEvent(header, context, scorePart, staffId, handle, stave != 0);
}

int CScoreMidiLink::EnsureFresh(ScoreHeader* header, ScoreContext* context)
{
    // The table is switched on for this one call and then put back to the value returned here, not
    // simply to off, so a caller that had sync on keeps it on.
    const int wasOn = MidiLinkEnable(1);
    const int bound = MidiLinkEnsureUpToDate(header, context);
    MidiLinkEnable(wasOn);
    return bound;
}

bool CScoreMidiLink::EnableMidiSync(bool on)
{
    // Two switches move together: the flag that the conversion's entry points test, and the
    // binding table's own. The result comes from the table's switch, the same value that
    // EnsureFresh saves and puts back.
    if (on)
        ClearSyncOffMode();
    else
        SetSyncOffMode();
    return MidiLinkEnable(on ? 1 : 0) != 0;
}

void CScoreMidiLink::RemapPorts(ScoreHeader* header, ScoreContext* context)
{
    MidiLinkRemapPorts(header, context);
}

void CScoreMidiLink::SetMidiModifiedFlag(ScoreHeader* header, ScoreContext* context, bool modified)
{
    MidiLinkSetModifiedFlag(header, context, modified ? 1 : 0);
}

int CScoreMidiLink::SaveMidiFile(ScoreHeader* header, ScoreContext* context,
                                 const std::string& path, int selector)
{
    return MidiLinkSaveMidiFile(header, context, path, selector);
}

void CScoreMidiLink::SetMidiWithoutArticulations(bool on)
{
    if (on)
        SetPlainNotesMode();
    else
        ClearPlainNotesMode();
}

bool CScoreMidiLink::HasPlayedArticulations(ScoreContext& context)
{
    return ScoreHasPlayedArticulations(context);
}

void CScoreMidiLink::SetVoiceRepairMode(bool on)
{
    if (on)
        ::SetVoiceRepairMode();
    else
        ClearVoiceRepairMode();
}

bool CScoreMidiLink::GetVoiceOverflow()
{
    // As with RebuildMidi, the :: keeps this from calling itself.
    return ::GetVoiceOverflow();
}

void CScoreMidiLink::ResetVoiceOverflow()
{
    ::ResetVoiceOverflow();
}
