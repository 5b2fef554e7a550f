#pragma once
// Voice separation of one staff: the ordered, cut notes go to at most four
// voice streams; every voice gets a bar marker per measure, notes that run
// over a barline (and, with Divide by Beats, over a beat from off the beat)
// are cut into tied pieces, and with Smooth Voices the voices exchange
// material so that lower voice numbers carry the higher lines.

#include "midi/notation/note_streams.h"

// Moves the chords of `src` into the voices that are free at their start;
// `src` is left empty. `highestVoice` (start it at -1) becomes the highest
// voice that took a chord. Chords that find no room are dropped.
void SeparateVoices(const MidiToVovContext& ctx, CVoiceStream& src, VoiceStreams& voices,
                    int& highestVoice);
// Bar markers for every measure of every used voice and a closing marker;
// cuts at barlines and beats; smoothing; the voice numbers. `highestVoice`
// becomes the number of voices used; false when none was.
bool InsertBarMarkers(MidiToVovContext& ctx, VoiceStreams& voices, int& highestVoice);
// Cuts `note` of `stream` at `tick`: the piece (velocity 85, `voice`,
// measure + 1) runs on to the old end, the note ends at `tick`, tied.
void SplitNoteAt(CVoiceStream& stream, CConvItem& note, int voice, int measure, int tick);
// Exchanges material between the `count` voices measure by measure.
void SmoothVoices(VoiceStreams& voices, int count);
