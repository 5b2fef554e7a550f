#pragma once
// The staff writer of a conversion: one track (or one channel of the single
// track) becomes one staff of every system, measure by measure. The pass of
// the first staff also writes what the whole system shares (the barlines,
// a clef in every staff, key and time signatures) and fills the x tables
// that every later staff's notes are spaced by.

#include "midi/notation/converted_staves.h"
#include "midi/notation/note_streams.h"

#include <cstdint>

class CMidiTrack;
class CScore;

// Barline types of the conversion: a normal barline, and the final one
// after the song's last measure.
inline constexpr int kConvertedBarline = 129;
inline constexpr int kConvertedFinalBarline = 132;

// The key of `track` at `tick` (sharps > 0, flats < 0), kept to -7..7: a
// key meta outside the key signatures reads as the nearest one. While the
// context holds the song (songHeld) each track's keys are read once into
// it.
int ConvertedKeyAt(MidiToVovContext& ctx, CMidiTrack* track, int tick);

// The time signature written at song measure `measure`: the one in force at
// its start, except that a pickup measure completed by the last one (or the
// last measure completing a pickup) takes measure 1's.
struct ConvTimeSig;
ConvTimeSig ConvertedTimeSigAt(MidiToVovContext& ctx, int measure);

// Selects stave `stave` of the first system of the first page in cursor 0;
// false when the score has no such stave.
bool SelectFirstSystem(CScore& score, int stave);

// Stage 1 for one converted staff: stave `index` of the first system of the
// context's score takes the notes of `staff` from the context's song. The
// context starts the staff afresh (the key at the song's start, the staff
// number: index + 1 when a one-track song is split by channel, else the
// track's number; the staff's track and the insertion point) and the track
// is written (ConvertTrackToStaff). 1, or 0 when the song has no such track,
// the stave cannot be selected or the writing fails.
int ConvertStaff(MidiToVovContext& ctx, const ConvertedStaff& staff, int index);

// Writes the staff of the track through every system, starting on the
// stave selected in cursor 0 of the first system. `channelFilter` as in
// ReadTrackNotes. 1, or 0 when a system or staff could not be selected
// (what was written stays).
int ConvertTrackToStaff(MidiToVovContext& ctx, CMidiTrack& track, std::uint32_t channelFilter);

// Prepares and writes measure `measure` of the `count` used voices (each
// voice's cursor on the measure's marker) and deletes the measure's items.
void WriteMeasure(MidiToVovContext& ctx, VoiceStreams& voices, int count, int measure);
