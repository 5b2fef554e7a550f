/*
 * Stands in for the MIDI side of a score: calls made through the installed link go into public
 * lists and counters, and no MIDI data is built. Answers come from fields the test sets
 * beforehand, such as m_bBind, m_nRebuildResult and m_aEventTimes. The sync state and the
 * voice-repair mode are also kept, so that later records can show the state in which a call
 * arrived.
 */
#include "recording_midi_link.h"

#include "store/score_cursor.h"

// SetMidiLink hands back the link it replaces, so nested recorders must be destroyed in reverse
// order for each to restore the right one.
RecordingMidiLink::RecordingMidiLink() : m_pPrevious(SetMidiLink(this)) {}

RecordingMidiLink::~RecordingMidiLink()
{
    SetMidiLink(m_pPrevious);
}

std::uint16_t RecordingMidiLink::InsertVoiceEvent(ScoreHeader* header, ScoreContext* context,
                                                  const VoiceEventRequest& request)
{
    m_aEvents.push_back({header, context, request});
    return m_wNextHandle++;
}

void RecordingMidiLink::RebuildBarMap(ScoreHeader*, ScoreContext*)
{
    ++m_nBarMapRebuilds;
}

int RecordingMidiLink::RebuildMidi(ScoreContext* context, int cursor, int textId)
{
    ++m_nRebuilds;
    m_aRebuildCalls.push_back({context, cursor, textId, m_bVoiceRepair});
    return m_nRebuildResult;
}

void RecordingMidiLink::RefreshMidiFrom(ScoreContext*, int, int stave, int system, int page,
                                        int scorePart)
{
    // The position arrives innermost level first, stave before score part, and is reordered for
    // MakeScorePos; context and cursor are dropped.
    m_aRefreshedFrom.push_back(MakeScorePos(scorePart, page, system, stave));
}

void RecordingMidiLink::RefreshMidiMeasure(ScoreContext*, int cursor, int offset)
{
    m_aRefreshedMeasures.emplace_back(cursor, offset);
}

std::int32_t RecordingMidiLink::EventTime(ScoreHeader*, ScoreContext*, int scorePart, int staffId,
                                          int handle)
{
    // The track is noted even when the handle has no time set and the answer is -1.
    m_aTimeTracks.emplace_back(scorePart, staffId);
    const auto found = m_aEventTimes.find(handle);
    return found != m_aEventTimes.end() ? found->second : -1;
}

int RecordingMidiLink::BindScore(ScoreHeader* header, ScoreContext*)
{
    // Recorded whatever the answer, so a refused binding shows up too; m_bBind starts false, which
    // answers 0.
    m_aBound.push_back(header);
    return m_bBind ? 1 : 0;
}

int RecordingMidiLink::RenameScore(ScoreHeader*, ScoreContext*, const std::string& path,
                                   const std::string& title)
{
    m_aRenamed.emplace_back(path, title);
    return m_bBind ? 1 : 0;
}

void RecordingMidiLink::UnbindScore(ScoreHeader* header)
{
    m_aUnbound.push_back(header);
}

void RecordingMidiLink::SetTempo(ScoreHeader*, ScoreContext*, int tempo)
{
    m_aTempos.push_back(tempo);
}

void RecordingMidiLink::RemapPorts(ScoreHeader*, ScoreContext*)
{
    ++m_nPortRemaps;
}

void RecordingMidiLink::SetMidiModifiedFlag(ScoreHeader*, ScoreContext*, bool modified)
{
    m_aMidiModified.push_back(modified);
}

int RecordingMidiLink::SaveMidiFile(ScoreHeader*, ScoreContext*, const std::string& path, int selector)
{
    m_aMidiSaves.emplace_back(path, selector);
    return m_nSaveResult;
}

void RecordingMidiLink::SetMidiWithoutArticulations(bool on)
{
    m_aWithoutArticulations.push_back(on);
}

void RecordingMidiLink::SetVoiceEventFlags(ScoreHeader*, ScoreContext*,
                                           const VoiceEventRequest& request, std::uint16_t handle)
{
    m_aFlagChanges.emplace_back(request, handle);
}

void RecordingMidiLink::DeleteVoiceEvent(ScoreHeader*, ScoreContext*, int scorePart, int staffId,
                                         std::uint16_t handle, int stave)
{
    m_aDeletedEvents.push_back({scorePart, staffId, handle, stave});
}

int RecordingMidiLink::EnsureFresh(ScoreHeader* /*header*/, ScoreContext* /*context*/)
{
    m_aEnsureFresh.push_back(m_bSync);
    return m_bBind ? 1 : 0;
}

bool RecordingMidiLink::EnableMidiSync(bool on)
{
    // Returning the earlier state lets a caller put it back afterwards.
    const bool previous = m_bSync;
    m_bSync = on;
    m_aSyncSwitches.push_back(on);
    return previous;
}

void RecordingMidiLink::RefreshMidiUpTo(ScoreContext* context, int cursor, int offset, ScorePos end,
                                        int endOffset)
{
    // The cursor is turned into a position now, because it may point elsewhere by the time the
    // test looks.
    m_aRefreshedUpTo.push_back({MakeScorePos(GetScorePartIndex(context, cursor),
                                             GetPageIndex(context, cursor),
                                             GetSystemIndex(context, cursor),
                                             GetStaveIndex(context, cursor)),
                                offset, end, endOffset});
}

void RecordingMidiLink::SetVoiceRepairMode(bool on)
{
    m_aVoiceRepair.push_back(on);
    // Kept as well as logged, since RebuildMidi copies the mode into its record.
    m_bVoiceRepair = on;
}

void RecordingMidiLink::ResetVoiceOverflow()
{
    // Nothing in this class raises the flag; a test sets it to imitate an overflow.
    m_bVoiceOverflow = false;
    ++m_nOverflowResets;
}
