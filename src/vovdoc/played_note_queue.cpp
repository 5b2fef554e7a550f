/*
 * Tracks which notes are sounding and which syllable is highlighted on each staff. The notes sit
 * in a ring addressed by two running counts taken modulo its size; the live span reaches from the
 * read count up to the write count and may hold ended entries, marked by stem 0. Update feeds the
 * ring and also releases a syllable that playback has passed. A released syllable moves from the
 * grid to a single pending cell, where it waits for TakePending.
 */
#include "vovdoc/played_note_queue.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace
{

bool samePlace(const PlayedNote& a, const PlayedNote& b)
{
    return a.stem == b.stem && a.pos == b.pos;
}

// The chord, stem and pos of an entry as one little-endian word, the chord
// in its low 16 bits: two entries have the same stem and pos when their
// words differ only there, so that one compare asks both.
static_assert(std::endian::native == std::endian::little,
              "the place is read as a little-endian word");
static_assert(offsetof(PlayedNote, chord) == 0 && offsetof(PlayedNote, stem) == 2 &&
              offsetof(PlayedNote, pos) == 4);
constexpr std::uint64_t kChordBits = 0xFFFF;

// Takes the first 8 of the entry's 10 bytes, which leaves out the part. The copy is needed because
// the packed entries are not aligned for a 64-bit read.
std::uint64_t placeWord(const PlayedNote& note)
{
    std::uint64_t word = 0;
    std::memcpy(&word, &note, sizeof word);
    return word;
}

// Whether an entry of [first, last) has the place `place`: every entry is
// compared, four to a step, with no branch per entry (the smallest
// difference lies in the chord's bits only for a match), as the drawing of
// each stem asks over a ring that is often full.
bool holdsPlace(const PlayedNote* first, const PlayedNote* last, std::uint64_t place)
{
    // All bits set is above kChordBits, so an empty range finds nothing.
    std::uint64_t a = ~std::uint64_t{0}, b = a, c = a, d = a;
    for (; last - first >= 4; first += 4) {
        a = std::min(a, placeWord(first[0]) ^ place);
        b = std::min(b, placeWord(first[1]) ^ place);
        c = std::min(c, placeWord(first[2]) ^ place);
        d = std::min(d, placeWord(first[3]) ^ place);
    }
    for (; first != last; ++first)
        a = std::min(a, placeWord(*first) ^ place);
    // Chords 0x0012 and 0x0034 on the same stem and pos differ by 0x26, which is a match. A
    // difference in the stem or pos sets a bit above the low 16 and gives at least 0x10000.
    return std::min(std::min(a, b), std::min(c, d)) <= kChordBits;
}

// The top byte of the position is the score part and the next one the page: 0x02050000 is part 2,
// page 5.
int scorePartOf(ScorePos pos)
{
    return static_cast<int>(pos >> 24);
}

int pageOf(ScorePos pos)
{
    return static_cast<int>((pos >> 16) & 0xFF);
}

} // namespace

CPlayedNoteQueue::CPlayedNoteQueue()
{
    // Reset leaves the ring's contents alone, so they are given a value once here.
    std::fill(std::begin(m_aRing), std::end(m_aRing), PlayedNote{0, 0, 0, 0});
    Reset();
}

void CPlayedNoteQueue::Reset()
{
    m_nWriteCount = 0;
    m_nReadCount = 0;
    m_Pending = SyllableCell{};
    std::fill(std::begin(m_aGrid), std::end(m_aGrid), SyllableCell{});
}

SyllableCell* CPlayedNoteQueue::cellOf(const PlayedNote& note)
{
    const int scorePart = scorePartOf(note.pos);
    if (scorePart >= kScoreParts || note.part < 0 || note.part >= kStaffParts)
        return nullptr;
    // One row of 36 staff parts for each score part: score part 2 with staff part 5 is cell 77.
    return &m_aGrid[scorePart * kStaffParts + note.part];
}

const SyllableCell* CPlayedNoteQueue::cellOf(const PlayedNote& note) const
{
    return const_cast<CPlayedNoteQueue*>(this)->cellOf(note);
}

bool CPlayedNoteQueue::Update(const PlayedNote& note, bool started)
{
    bool changed = false;
    if (started) {
        // Compares with the newest entry alone, so several notes of one stem that start in a row
        // are entered once.
        if (LiveCount() == 0 || !samePlace(at(m_nWriteCount - 1), note)) {
            at(m_nWriteCount) = note;
            ++m_nWriteCount;
            // With read count 0, the 65th entry raises the write count to 65 and overwrites slot
            // 0, so the read count moves on to 1.
            if (m_nReadCount + kRingSize < m_nWriteCount)
                ++m_nReadCount;
            changed = true;
        }
    } else if (LiveCount() > 0) {
        if (samePlace(at(m_nReadCount), note)) {
            at(m_nReadCount).stem = 0;
            while (m_nReadCount < m_nWriteCount && at(m_nReadCount).stem == 0)
                ++m_nReadCount;
            changed = true;
        } else {
            // An entry between live ones is only marked, since taking it out would mean moving the
            // others. It goes when an end of the span reaches it.
            for (std::uint32_t i = m_nReadCount + 1; i < m_nWriteCount; ++i)
                if (samePlace(at(i), note)) {
                    at(i).stem = 0;
                    changed = true;
                    break;
                }
            while (m_nWriteCount > m_nReadCount && at(m_nWriteCount - 1).stem == 0)
                --m_nWriteCount;
        }
    }
    // Done whether or not the ring changed. Notes are ordered by pos first and by chord within the
    // same pos.
    if (const SyllableCell* cell = cellOf(note); cell != nullptr && cell->line >= 0) {
        const bool after = note.pos > cell->pos || (note.pos == cell->pos && note.chord > cell->chord);
        const bool ownEnded = !started && note.pos == cell->pos && note.chord == cell->chord;
        if (after || ownEnded)
            ReleaseSyllable(scorePartOf(note.pos), note.part);
    }
    return changed;
}

bool CPlayedNoteQueue::Contains(const PlayedNote& note) const
{
    // The live entries are one run of the ring, or two when it wraps.
    const std::uint64_t place = placeWord(note);
    const std::uint32_t begin = m_nReadCount % kRingSize;
    const std::uint32_t count = m_nWriteCount - m_nReadCount;
    // With read count 60 and write count 70, the first run is slots 60 to 63 and the second is
    // slots 0 to 5.
    const std::uint32_t head = std::min<std::uint32_t>(count, kRingSize - begin);
    return holdsPlace(m_aRing + begin, m_aRing + begin + head, place) ||
           holdsPlace(m_aRing, m_aRing + (count - head), place);
}

bool CPlayedNoteQueue::PopNext(PlayedNote& out)
{
    while (m_nReadCount < m_nWriteCount) {
        const PlayedNote& entry = at(m_nReadCount++);
        if (entry.stem != 0) {
            out = entry;
            return true;
        }
    }
    return false;
}

void CPlayedNoteQueue::DropPage(int page)
{
    // Closes the gaps in place. `kept` does not run ahead of `i`, so no entry is overwritten
    // before it was read.
    std::uint32_t kept = m_nReadCount;
    for (std::uint32_t i = m_nReadCount; i < m_nWriteCount; ++i)
        if (pageOf(at(i).pos) != page)
            at(kept++) = at(i);
    m_nWriteCount = kept;
}

int CPlayedNoteQueue::SetSyllable(const PlayedNote& note, int line)
{
    SyllableCell* cell = cellOf(note);
    if (cell == nullptr)
        return 1;
    // The same chord merely changes its line, so nothing is released for redrawing.
    if (cell->line >= 0 && cell->chord != note.chord)
        ReleaseSyllable(scorePartOf(note.pos), note.part);
    *cell = SyllableCell{note.chord, note.pos, static_cast<std::int16_t>(line)};
    return 1;
}

int CPlayedNoteQueue::GetSyllableLine(const PlayedNote& note) const
{
    const SyllableCell* cell = cellOf(note);
    return cell != nullptr && cell->line >= 0 && cell->chord == note.chord ? cell->line : -1;
}

void CPlayedNoteQueue::ReleaseSyllable(int scorePart, int staffPart)
{
    if (scorePart < 0 || scorePart >= kScoreParts || staffPart < 0 || staffPart >= kStaffParts)
        return;
    SyllableCell& cell = m_aGrid[scorePart * kStaffParts + staffPart];
    // Update and SetSyllable check that the cell holds a line before they call. Releasing an empty
    // cell would also empty the pending one.
    m_Pending = cell;
    cell = SyllableCell{};
}

bool CPlayedNoteQueue::TakePending(SyllableCell* out)
{
    if (m_Pending.line < 0)
        return false;
    if (out != nullptr) {
        *out = m_Pending;
        m_Pending = SyllableCell{};
    }
    return true;
}
