#pragma once
// The driver of a conversion of a MIDI song into a new score: the options
// asked (and asked again while the layout or the voicing does not fit), the
// empty score built, every converted track written into its staff, the
// tempo, the parts' names and MIDI settings, the empty measures' rests, the
// MIDI image rebuilt, and stage 3's ties. Progress is shown in three stages.

class CMidDoc;
class CScore;
struct ScoreHeader;

// Converts the song of `midiDoc` into `score` (a new, empty score of the
// document whose header is `header`), asking for the options through the
// installed MIDI To VOV dialog. 1 when a score was built; 0 when the user
// cancelled, the song has nothing to convert (`nothingToConvert` then set:
// the caller says so) or the score could not be built. Automatic MIDI
// refresh is off during the run and on at its end, whatever happened.
int MidiToNotation(ScoreHeader* header, CScore* score, CMidDoc& midiDoc, bool& nothingToConvert);
