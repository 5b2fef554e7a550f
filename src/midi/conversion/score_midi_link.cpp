#include "midi/conversion/score_midi_link.h"

#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"

std::uint16_t MidiLinkInsertVoiceEvent(ScoreHeader* /*header*/, ScoreContext* /*context*/,
                                       const VoiceEventRequest& /*request*/)
{
    return 0;
}

std::uint16_t CScoreMidiLink::InsertVoiceEvent(ScoreHeader* header, ScoreContext* context,
                                               const VoiceEventRequest& request)
{
    return MidiLinkInsertVoiceEvent(header, context, request);
}

void CScoreMidiLink::RebuildBarMap(ScoreHeader* header, ScoreContext* context)
{
    MidiLinkRebuildBarMap(header, context);
}

void CScoreMidiLink::RebuildMidi(ScoreContext* /*context*/, int /*cursor*/, int /*progressUnits*/)
{
}

void CScoreMidiLink::RefreshMidiFrom(ScoreContext* /*context*/, int /*cursor*/, int /*stave*/,
                                     int /*system*/, int /*page*/, int /*scorePart*/)
{
}

void CScoreMidiLink::RefreshMidiMeasure(ScoreContext* /*context*/, int /*cursor*/,
                                        int /*offset*/)
{
}

int CScoreMidiLink::BindScore(ScoreHeader* header, ScoreContext* context)
{
    return MidiLinkCreateDoc(header, context);
}

int CScoreMidiLink::RenameScore(ScoreHeader* header, ScoreContext* context,
                                const std::string& path, const std::string& title)
{
    return MidiLinkRenameDoc(header, context, path, title);
}

void CScoreMidiLink::UnbindScore(ScoreHeader* header)
{
    MidiLinkRemoveDoc(header);
}
