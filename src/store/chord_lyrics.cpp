// The lyric of a chord: one string of the stave's text table, referred to by
// the int16 at byte 22 of a "vrte" or "grcn".

#include "chord_lyrics.h"

#include "chord_cursor.h"
#include "records/chord_records.h"
#include "records/record_view.h"
#include "score_access.h"
#include "score_header.h"
#include "score_host.h"
#include "stave_block.h"
#include "text_table.h"

#include <cstring>

// Returns the index now stored in the chord, or 0 when the lyric was removed or there is no
// attached chord. Only a null text removes; any other text goes to the table. Pointers to the
// chord record taken before the call may be stale afterwards.
int CChordCursor::SetLyric(const char* text)
{
    auto* chord = reinterpret_cast<ChordRecord*>(GetChord());
    if (chord == nullptr || IsDetached())
        return 0;
    CStaveTextTable table(m_pScore, m_nCursor);
    if (text == nullptr) {
        // The entry goes first, while the chord still holds its index; an index of 0 or less means
        // there is nothing to remove.
        if (chord->m_nLyric > 0)
            table.RemoveEntry(chord->m_nLyric);
        // The removal may have moved records of the table, never the chord.
        chord = reinterpret_cast<ChordRecord*>(GetChord());
        chord->m_nLyric = 0;
        return 0;
    }
    // The old index is passed along, and the chord takes whatever index comes back, which need not
    // be the same.
    const int index = table.PutEntry(chord->m_nLyric, text);
    // Adding may grow the stave block: find the chord again.
    chord = reinterpret_cast<ChordRecord*>(GetChord());
    chord->m_nLyric = static_cast<std::int16_t>(index);
    return index;
}

std::uint8_t* CChordCursor::GetLyricEntry() const
{
    const int lyric = lyricIndex();
    return lyric > 0 && !IsDetached() ? CStaveTextTable(m_pScore, m_nCursor).GetEntry(lyric)
                                      : nullptr;
}

// RewriteChordLyric writes through this pointer, so it has to lead to the stored text itself and
// not to a copy.
const char* CChordCursor::GetLyric() const
{
    const int lyric = lyricIndex();
    return lyric > 0 && !IsDetached() ? CStaveTextTable(m_pScore, m_nCursor).GetString(lyric)
                                      : nullptr;
}

int CChordCursor::GetLyricAttr() const
{
    const int lyric = lyricIndex();
    return lyric > 0 && !IsDetached() ? CStaveTextTable(m_pScore, m_nCursor).GetStyle(lyric, true)
                                      : 0;
}

// With no lyric to style, the given style comes back unchanged, so the result does not tell
// whether anything was set.
int CChordCursor::SetLyricAttr(int style)
{
    const int lyric = lyricIndex();
    // An index above 0 is not enough: the table must also find an entry for it.
    if (lyric <= 0 || IsDetached() || GetLyricEntry() == nullptr)
        return style;
    return CStaveTextTable(m_pScore, m_nCursor).SetStyle(lyric, style);
}

TextStyle* CChordCursor::GetLyricFont() const
{
    const int lyric = lyricIndex();
    return lyric > 0 && !IsDetached() ? CStaveTextTable(m_pScore, m_nCursor).GetStyleRecord(lyric)
                                      : nullptr;
}

// Gives the box of the whole chord record, not the extent of the text, and does so even for a
// chord without lyric. On 0, rect is left as it was.
int CChordCursor::GetLyricRect(LRect& rect) const
{
    const std::uint8_t* chord = GetObject();
    if (chord == nullptr || !(IsType(OT_VRTE) || IsType(OT_GRCN)))
        return 0;
    const SRect& box = reinterpret_cast<const VovObject*>(chord)->m_rcBox;
    rect = {box.left, box.top, box.right, box.bottom};
    return 1;
}

// Writes the object's bytes, the lyric and a closing zero. A null buffer only asks for the length:
// a size of 30 with the lyric "la" gives 33, the zero at offset 32. Without a lyric the zero is
// still written, as GetSerializedSize searches for it.
int CChordCursor::Serialize(std::uint8_t* buffer) const
{
    const char* lyric = GetLyric();
    const int n = lyric != nullptr ? static_cast<int>(std::strlen(lyric)) : 0;
    const int length = GetSize() + n + 1;
    if (buffer == nullptr)
        return length;
    CObjCursor::Serialize(buffer);
    if (n > 0)
        std::memcpy(buffer + GetSize(), lyric, n);
    buffer[GetSize() + n] = 0;
    return length;
}

// The length of the fixed part is the size of the chord under the cursor, not one read from data,
// so both must agree. Returns -1 when the bytes end before the closing zero.
int CChordCursor::GetSerializedSize(const std::uint8_t* data, std::size_t available) const
{
    if (data == nullptr)
        return GetSize();
    const std::size_t fixed = static_cast<std::size_t>(GetSize());
    // At least one byte must follow the fixed part, since even an empty lyric has its zero.
    if (available <= fixed)
        return -1;
    const void* zero = std::memchr(data + fixed, 0, available - fixed);
    if (zero == nullptr)
        return -1;
    // Counts the zero itself: found at offset 32, it gives 33, the length Serialize returned.
    return static_cast<int>(static_cast<const std::uint8_t*>(zero) - data) + 1;
}

const char* GetChordLyricAt(ScoreContext* context, int cursor, int offset)
{
    if (context == nullptr || cursor < 0 || cursor >= kCursorCount)
        return nullptr;
    IScoreHost* score = FindScoreHostOfContext(context);
    if (score == nullptr)
        return nullptr;
    CChordCursor chord(score, cursor, offset);
    if (chord.GetObjectOf(ObjTag("vrte"), sizeof(ChordRecord)) == nullptr)
        return nullptr;
    return chord.GetLyric();
}

void LayoutContextLyrics(ScoreContext* context, int cursor)
{
    if (context == nullptr)
        context = GetActiveScoreContext(GetCurrentScoreHeader());
    if (IScoreHost* score = FindScoreHostOfContext(context))
        score->LayoutLyrics(cursor);
}

void RewriteChordLyric(CChordCursor& chord, const std::string& text)
{
    // The lyric style of a score's text-style table.
    constexpr int kLyricStyle = 1;
    const char* old = chord.GetLyric();
    // Equal lengths let the bytes be overwritten where they are; the closing zero is not copied
    // because the old one already stands in the right place.
    if (old != nullptr && std::strlen(old) == text.size()) {
        std::memcpy(const_cast<char*>(old), text.data(), text.size());
        return;
    }
    chord.SetLyric(text.c_str());
    // Must follow SetLyric, because the style is set on the entry the chord refers to at that
    // moment.
    chord.SetLyricAttr(kLyricStyle);
}

// Offsets count from the start of the stave's stream and go stale once records are added, removed
// or resized. Without a stave the list is empty.
std::vector<int> RowChordOffsets(ScoreContext* context, int cursor)
{
    std::vector<int> offsets;
    auto* block = reinterpret_cast<std::uint8_t*>(GetStaveHeader(context, cursor));
    if (block == nullptr)
        return offsets;
    const StaveHeader* header = StaveHeaderOf(block);
    for (int at = 0; at < header->m_nUsed;) {
        const std::uint8_t* record = StaveStreamOf(block) + at;
        // A size of 0 would leave the walk on the same record forever, so it ends there with what
        // it has found.
        if (RecordSizeOf(record) == 0)
            break;
        if (HasTag(record, "vrte"))
            offsets.push_back(at);
        at += RecordSizeOf(record);
    }
    return offsets;
}

// A chord is listed at its first stem with notes, so one whose first stem is a rest still counts
// if a later stem has a head.
std::vector<int> RowSyllableChordOffsets(ScoreContext* context, int cursor)
{
    std::vector<int> offsets;
    auto* block = reinterpret_cast<std::uint8_t*>(GetStaveHeader(context, cursor));
    if (block == nullptr)
        return offsets;
    const StaveHeader* header = StaveHeaderOf(block);
    // The chord the stems met belong to; -1 under a grace chord.
    int chord = -1;
    for (int at = 0; at < header->m_nUsed;) {
        const std::uint8_t* record = StaveStreamOf(block) + at;
        if (RecordSizeOf(record) == 0)
            break;
        // Later stems belong to this chord until the next chord record. The check against the last
        // offset keeps a chord at 40 with two sounding stems from being listed twice.
        if (HasTag(record, "vrte"))
            chord = at;
        else if (HasTag(record, "grcn"))
            chord = -1;
        else if (HasTag(record, "stem") && chord >= 0 && StemNoteCount(StemView(record)) > 0 &&
                 (offsets.empty() || offsets.back() != chord))
            offsets.push_back(chord);
        at += RecordSizeOf(record);
    }
    return offsets;
}
