// The metronome mark's beat and tempo.

#include "tagged_cursors.h"

#include "note_values.h"
#include "records/mark_records.h"

#include <cstdlib>

namespace
{

// A tempo of 0 is read as this one.
constexpr int kDefaultTempo = 120;

void storeBeat(MetronomeRecord& mark, int word)
{
    // The low byte is the note value and the next one the dots: 0x0103 stores value 3 with 1 dot.
    mark.m_bValue = static_cast<std::uint8_t>(word & 0xFF);
    mark.m_bDots = static_cast<std::uint8_t>((word >> 8) & 0xFF);
}

} // namespace

int CTempoMarkCursor::GetQuarterTempo() const
{
    const auto* mark = reinterpret_cast<const MetronomeRecord*>(GetObjectOf(GetTag(), GetSize()));
    return mark != nullptr ? MetronomeQuarterTempo(*mark) : -1;
}

int MetronomeQuarterTempo(const MetronomeRecord& mark)
{
    // The default is applied before the conversion, so it counts beats of the mark's own note
    // value, not quarters.
    const int tempo = mark.m_wTempo != 0 ? mark.m_wTempo : kDefaultTempo;
    return QuarterTempoOf(tempo, BeatWordOf(mark));
}

int CTempoMarkCursor::SetQuarterTempo(int quarterTempo, int word)
{
    auto* mark = reinterpret_cast<MetronomeRecord*>(GetObjectOf(GetTag(), GetSize()));
    if (mark == nullptr)
        return -1;
    // Only the code byte is tested, so a word of 0x0100 loses its dot as well.
    if ((word & 0xFF) == 0)
        word = kQuarterCode;
    storeBeat(*mark, word);
    // The longer the beat, the fewer fit in a minute: 120 quarters with a half note as beat are
    // stored as 60. The sign of the quarter tempo is dropped.
    const int tempo = MulDiv(std::abs(quarterTempo), kQuarterDuration, NoteValueDuration(word));
    mark->m_wTempo = static_cast<std::uint16_t>(tempo);
    return tempo;
}

bool CTempoMarkCursor::GetNoteRatio(int& numerator, int& denominator) const
{
    const auto* mark = reinterpret_cast<const MetronomeRecord*>(GetObjectOf(GetTag(), GetSize()));
    if (mark == nullptr)
        return false;
    const int code = EffectiveNoteCode(BeatWordOf(*mark));
    const int dots = mark->m_bDots & 0x0F;
    // 2^(2 - code) whole notes, each dot adding half of what the last added.
    numerator = ((2 << dots) - 1) << (code < 2 ? 2 - code : 0);
    // A dotted eighth, code 5 with 1 dot, gives numerator (2 << 1) - 1 = 3 and denominator (1 <<
    // 3) << 1 = 16, so 3/16.
    denominator = (1 << (code > 2 ? code - 2 : 0)) << dots;
    return true;
}

int CTempoMarkCursor::Insert(const LRect& pageRect, int word, int tempo)
{
    const int offset = InsertAt(pageRect, GetTag(), GetSize());
    if (offset < 0)
        return offset;
    auto* mark = reinterpret_cast<MetronomeRecord*>(GetObjectOf(GetTag(), GetSize()));
    if (mark == nullptr)
        return -1;
    // The new record's beat and tempo are filled in here, after InsertAt has put the cursor on it.
    storeBeat(*mark, word > 0 ? word : kQuarterCode);
    mark->m_wTempo = static_cast<std::uint16_t>(tempo > 0 ? tempo : kDefaultTempo);
    return offset;
}

bool CTempoMarkCursor::CreateDetached()
{
    return CObjCursor::CreateDetached(GetTag(), GetSize()) != 0;
}
