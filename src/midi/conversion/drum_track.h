#pragma once
// The automatic drum track: the score document's drum patterns played into
// its hidden MIDI document as one track "Drums" on the drum channel, each
// pattern measure stretched onto a measure of the score. Called by the
// rebuild of the whole score, after the notation is converted and before
// the rebuild ends, so that the song's measures are those of the score.

#include "store/midi_ports.h" // kDrumChannel, the drum channel index (MIDI channel 10)

class CDrumPatternList;
class CEMFDoc;
struct ScoreContext;
struct ScoreHeader;

// Appends the drum track to the bound MIDI document. Nothing for an unbound
// score or when no pattern has strokes (a pattern whose style file could
// not be read is silent). The measure holding the song's last event is left
// empty.
void GenerateDrumTrack(CEMFDoc& doc);
// The same for the patterns `patterns` of the score (header, context).
void GenerateDrumTrack(ScoreHeader* header, ScoreContext* context, CDrumPatternList& patterns);
