#pragma once
// Small edits of cursor 0's stave that the selection commands share: its
// chords and their stems by offset, bytes opened, copied and removed, and
// the one MIDI refresh of a changed stave.

#include <cstdint>
#include <vector>

class CScore;
struct ChordRecord;
struct StaveSpan;

// Converts the score again into its MIDI document from cursor 0's stave on.
void RefreshStaveMidi(CScore& score);

// The length of the chord group at `chord`: its record, arpeggios and stems.
int ChordGroupLength(CScore& score, int chord);
// The stems of the chord group at `chord`, in stream order.
std::vector<int> ChordStemOffsets(CScore& score, int chord);
// The same read from the stave's stream into `stems`, whose room a caller
// judging chord after chord keeps.
void ReadChordStemOffsets(const StaveSpan& span, int chord, std::vector<int>& stems);
// The chord records of the stave, in stream order.
std::vector<int> StaveChordOffsets(CScore& score);
// The chord record at `offset`; the caller knows one is there.
ChordRecord& ChordAt(CScore& score, int offset);

// Copies `bytes` into the stave in front of the record at `offset`; false
// when the stave cannot hold them.
bool InsertStaveBytes(CScore& score, int offset, const std::vector<std::uint8_t>& bytes);
// Removes `count` bytes at `offset`; false when the store refuses.
bool DeleteStaveBytes(CScore& score, int offset, int count);
// The `count` bytes at `offset`.
std::vector<std::uint8_t> CopyStaveBytes(CScore& score, int offset, int count);
