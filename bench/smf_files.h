#pragma once
// The generated Standard MIDI Files that the MIDI benchmarks read: their
// bytes, made the same way in every program that measures them.

#include <cstdint>
#include <string>
#include <vector>

// One million note events in a format 1 file of 16 tracks of 62,500 events:
// a note-on and its note-off on the track's own channel every ten ticks,
// with running status as real files have it (3 MB).
std::vector<std::uint8_t> MillionEventsFile();

// 60,000 events in one format 0 track: tempo, time and key signature and a
// program change for each of the 16 channels, then chords of one note on
// every channel, each released by a note-on of velocity 0 (the channel
// changes at every event, so there is no running status).
std::vector<std::uint8_t> SixteenChannelsFile();

// 60,003 events in one format 0 track that spans 20,000 bars of 4/4 at 480
// ticks a quarter: tempo and time signature, then in every bar a note, its
// release (a note-on of velocity 0) a quarter later and a control change
// (the channel's volume) at the half bar; the end of track closes the last
// bar. The song is long for its events, so that its measure table counts.
std::vector<std::uint8_t> LongSongFile();

// 37 bytes: one note whose note-on comes after a silence of 0x0FFFFFFF ticks
// (the longest delta time a file holds).
std::vector<std::uint8_t> LongSilenceFile();

// A score's worth of notes for the conversion into notation: a format 1 file
// at 480 ticks a quarter of a tempo track (120 a minute, 4/4) and 8 staff
// tracks of `measures` measures each, each track on its own channel. A
// measure holds sixteenths (as two-note chords in every other measure),
// sixteenth two-note chords, a triplet of eighth two-note chords, and two
// eighth two-note chords or, in every other measure, a two-note half note
// tied over the barline: about 23 notes a measure, 94,000 notes for 512
// measures.
std::vector<std::uint8_t> NotationFile(int measures = 512);

// The bytes of the file named `kind` ("million", "channels", "bars",
// "silence", "notation");
// empty for any other name.
std::vector<std::uint8_t> GeneratedMidiFile(const std::string& kind);
