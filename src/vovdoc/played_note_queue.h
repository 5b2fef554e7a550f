#pragma once
// CPlayedNoteQueue: what playback shows as sounding in the score view. A
// ring of the 64 latest notes that started and have not ended (their stems
// drawn magenta), and one highlighted syllable per score part and staff
// part. The view fills it from its playback messages; the stem and lyric
// drawing read it. It is a fixed block inside the score object: nothing is
// allocated while a score plays.

#include "store/score_tree.h"

#include <cstdint>

#pragma pack(push, 1)
// One sounding note.
//
//   offset size  field
//   0      2     chord  'vrte' ('grcn' for a grace chord) offset in the staff's stream
//   2      2     stem   'stem' offset; 0 marks an entry whose note has ended
//   4      4     pos    the staff (ScorePos)
//   8      2     part   the staff's part number
struct PlayedNote {
    std::int16_t chord = -1;
    std::int16_t stem = 0;
    ScorePos pos = 0;
    std::int16_t part = -1;
};
static_assert(sizeof(PlayedNote) == 10);

// A highlighted syllable.
//
//   offset size  field
//   0      2     chord  the chord's offset; -1 empty
//   2      4     pos    the staff (ScorePos); 0 empty
//   6      2     line   the lyric line; -1 empty
struct SyllableCell {
    std::int16_t chord = -1;
    ScorePos pos = 0;
    std::int16_t line = -1;
};
static_assert(sizeof(SyllableCell) == 8);
#pragma pack(pop)

class CPlayedNoteQueue
{
public:
    static constexpr int kRingSize = 64;
    static constexpr int kScoreParts = 32;
    static constexpr int kStaffParts = 36;

    CPlayedNoteQueue();

    // Both counts 0, every cell and the pending cell empty; the ring's
    // contents stay.
    void Reset();
    // A note started (entered unless the newest entry has its stem and pos;
    // a 65th live entry drops the oldest) or ended (its entry marked ended,
    // and ended entries at either end of the ring dropped). The syllable of
    // the note's staff is released when the note lies after it, or when the
    // note of that very chord ended. Whether the ring changed.
    bool Update(const PlayedNote& note, bool started);
    // A live entry with the note's stem and pos (chord and part ignored).
    bool Contains(const PlayedNote& note) const;
    // The oldest entry that has not ended, taken out of the ring (ended ones
    // before it go too); false when the ring is empty.
    bool PopNext(PlayedNote& out);
    // Takes out every live entry on that page number (pos bits 16..23),
    // keeping the others in order.
    void DropPage(int page);
    // The syllable of the note's chord on `line` becomes its staff's
    // highlighted one; another chord's syllable there is released first.
    int SetSyllable(const PlayedNote& note, int line);
    // The highlighted line of the note's chord on its staff; -1 when none
    // (pos is not compared).
    int GetSyllableLine(const PlayedNote& note) const;
    // The staff's syllable goes to the pending cell, replacing what was
    // there.
    void ReleaseSyllable(int scorePart, int staffPart);
    // Whether a released syllable waits to be drawn plainly again; with
    // `out` it is handed over and the pending cell emptied.
    bool TakePending(SyllableCell* out);

    // Entries live in the ring now.
    int LiveCount() const { return static_cast<int>(m_nWriteCount - m_nReadCount); }

private:
    PlayedNote& at(std::uint32_t index) { return m_aRing[index % kRingSize]; }
    const PlayedNote& at(std::uint32_t index) const { return m_aRing[index % kRingSize]; }
    // The cell of the note's staff; null outside the grid.
    SyllableCell* cellOf(const PlayedNote& note);
    const SyllableCell* cellOf(const PlayedNote& note) const;

    std::uint32_t m_nWriteCount = 0;
    std::uint32_t m_nReadCount = 0;
    PlayedNote m_aRing[kRingSize];
    SyllableCell m_Pending;
    SyllableCell m_aGrid[kScoreParts * kStaffParts];
};
