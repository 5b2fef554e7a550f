#pragma once
// The chord library: an ordered list of guitar chords, read from and written
// to ".GCL" files, with the built-in chords as the fallback.
//
// A ".GCL" file (little-endian): "glib", a 32-bit version (3 written; 0..3
// read), a 32-bit count N, then N records: 56-byte chord bodies in version
// 3, 70-byte records whose last 56 bytes are the body in earlier versions.
// Version 0 and 1 files keep barre rows one higher than later versions.

#include "store/records/mark_records.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// The built-in chords' data block.
inline constexpr int kBuiltInChordsBlock = 73;

// How a library file load ended.
enum class ChordFileFault {
    None,
    Unreadable, // missing, unreadable, cut short or with a count it cannot hold
    Foreign,    // not a chord library, or a newer version
    TooLarge,   // larger than a chord library can be (kChordFileLimit)
};

// The largest chord library file read: 4 MB, some 75,000 chords, a hundred
// times every chord a library of every root, kind and fingering lists.
inline constexpr std::uint64_t kChordFileLimit = std::uint64_t{4} << 20;

class ChordLibrary
{
public:
    // Reads a ".GCL" file over the list: the number of chords read, or -1
    // when it cannot be read (a file over kChordFileLimit is refused before
    // it is read: TooLarge). A cut version 3 file empties the list (0); a
    // cut older file keeps the whole records before the cut. A negative
    // count, or one larger than the file holds, is unreadable and leaves the
    // list as it was. A foreign or newer file leaves the list as it was and
    // reports Foreign in `fault`; reading it falls to the caller.
    int LoadChordFile(const std::filesystem::path& path, ChordFileFault* fault = nullptr);
    // The same from the file's bytes.
    int LoadChordBytes(std::span<const std::uint8_t> bytes, ChordFileFault* fault = nullptr);
    // Writes a version 3 file through a replacement, so a failed save leaves
    // the old file whole. False with the reason in `error`.
    bool SaveChordFile(const std::filesystem::path& path, std::string* error) const;
    std::string FormatChordFile() const;
    // Replaces the list by the built-in chords; their number, or 0 with the
    // list unchanged when the block is missing or empty.
    int LoadBuiltInChords(int block = kBuiltInChordsBlock);
    int ParseBuiltInChords(std::span<const std::uint8_t> bytes);

    int Count() const { return static_cast<int>(m_Chords.size()); }
    std::span<const GuitarChord> Chords() const { return m_Chords; }
    // Element `index` copied into `chord`; index, or -1 (chord unchanged).
    int GetChord(int index, GuitarChord& chord) const;
    int ReplaceChord(int index, const GuitarChord& chord);
    int AppendChord(const GuitarChord& chord);
    void RemoveChords(int index, int n);
    void ClearChords();

    // First index at or after `start` with the chord's label; -1 when none.
    int FindLabel(const GuitarChord& chord, int start = 0) const;
    // First index with the chord's label and diagram; -1 when none.
    int FindExact(const GuitarChord& chord) const;
    // Number of chords with element `index`'s label; `index` becomes its
    // place among them. Out of range: 0 and index -1.
    int CountVariants(int& index) const;
    // Makes element `index` the one primary chord of its label; the number
    // of chords with the label.
    int SetPrimary(int index);
    // By label, the primary chord first among equal labels, then diagram.
    void SortChords();
    // Barre rows one down (direction < 0) or one up, within the grid.
    void ShiftBarreRows(int direction);

private:
    std::vector<GuitarChord> m_Chords;
};

// Label order: root, tonality (short spelling), extension, augmentation
// (without case), bass; -1, 0 or 1.
int CompareChordLabels(const GuitarChord& a, const GuitarChord& b);
// Diagram order: position, strings, grid lines, string words; the primary
// mark is not compared.
int CompareChordDiagrams(const GuitarChord& a, const GuitarChord& b);
