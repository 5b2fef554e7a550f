/*
 * Finds, walks and edits a chord record and the stem groups that follow it in a stave's stream.
 * Two walks, one handing out offsets and one handing out records, keep separate places and counts
 * but share a single step that looks for the next stem where the current group ends. Hiding,
 * selecting, shifting and measuring all run on the offset walk. The chord's position must stay put
 * during a walk, since that step tells the chord from its stems by it.
 */
#include "chord_cursor.h"

#include "chord_group.h"
#include "records/chord_records.h"
#include "stave_block.h"
#include "stem_cursor.h"
#include "store/records/record_view.h"
#include "text_table.h"

#include <algorithm>

std::uint32_t CChordCursor::GetTag() const
{
    return ObjTag("vrte");
}

int CChordCursor::GetSize() const
{
    return sizeof(ChordRecord);
}

std::unique_ptr<CObjCursor> CChordCursor::CreateNew() const
{
    return std::make_unique<CChordCursor>();
}

int CChordCursor::FindAt(int x, int y)
{
    return CObjCursor::FindAt(x, y, ObjTag("vrte"));
}

bool CChordCursor::CreateDetached()
{
    return CObjCursor::CreateDetached(ObjTag("vrte"), sizeof(ChordRecord)) != 0;
}

namespace
{

// The record when it is a "vrte" or "grcn" of the chord's size; null
// otherwise.
std::uint8_t* asChord(std::uint8_t* record)
{
    // The casts to ChordRecord in this class rely on this size check.
    if (record == nullptr || RecordSizeOf(record) != sizeof(ChordRecord))
        return nullptr;
    const std::uint32_t tag = TagOfRecord(record);
    return tag == ObjTag("vrte") || tag == ObjTag("grcn") ? record : nullptr;
}

} // namespace

std::uint8_t* CChordCursor::GetChord() const
{
    return asChord(GetObject());
}

int CChordCursor::lyricIndex() const
{
    const std::uint8_t* chord = GetChord();
    return chord != nullptr ? reinterpret_cast<const ChordRecord*>(chord)->m_nLyric : 0;
}

int CChordCursor::DeleteChord()
{
    const std::uint8_t* chord = GetChord();
    if (chord == nullptr || IsDetached())
        return Discard();
    // The lyric lives only as long as its chord: leaving it would keep a
    // string that nothing refers to in the stave and in every file after.
    if (const int lyric = lyricIndex(); lyric > 0)
        CStaveTextTable(m_pScore, m_nCursor).RemoveEntry(lyric);
    // Fetched only after the lyric's removal, which edits the stave's text table; the chord
    // pointer taken above is not used from here on.
    std::uint8_t* stave = GetStave();
    const int available = StaveHeaderOf(stave)->m_nLastObject - m_nPos;
    return RemoveObject(GetChordSize(StaveStreamOf(stave) + m_nPos, available));
}

int CChordCursor::PrevChord()
{
    if (IsDetached() || GetStave() == nullptr || m_nPos < 0)
        return m_nPos;
    int found = -1;
    // Records differ in size and are passed by adding each one's own size, so the search runs
    // forward from the stream's start and keeps the last match. With "vrte" records at 0 and 120
    // and the position at 200 it ends on 120; a "grcn" between them is passed over.
    for (int at = 0; at < m_nPos;) {
        const std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr)
            break;
        if (HasTag(record, "vrte"))
            found = at;
        at += RecordSizeOf(record);
    }
    if (found >= 0)
        m_nPos = found;
    return m_nPos;
}

// ---- Stems ----------------------------------------------------------------------------

int CChordCursor::nextStemAfter(int offset) const
{
    std::uint8_t* stave = GetStave();
    if (stave == nullptr || IsDetached() || asChord(RecordInStave(stave, m_nPos)) == nullptr)
        return -1;
    // A chord's stem groups follow one another (chord_group.h), so the next
    // stem begins where the chord's own records or the group of the stem at
    // `offset` end; anything else there ends the chord, and a stem count
    // larger than the group's stems never reaches the next chord.
    const int last = StaveHeaderOf(stave)->m_nLastObject;
    const std::uint8_t* from = StaveStreamOf(stave) + offset;
    const int available = last - offset;
    // At the chord itself the chord's own leading records are skipped, at a stem that stem's whole
    // group. A size of 0 leaves `next` equal to `offset`, which ends the walk instead of finding
    // the same stem again.
    const int next = offset + (offset == m_nPos ? ChordStemsStart(from, available)
                                                : StemGroupSize(from, available));
    const std::uint8_t* record = next > offset ? RecordInStave(stave, next) : nullptr;
    if (record == nullptr || !HasTag(record, "stem") || next + RecordSizeOf(record) > last)
        return -1;
    return next;
}

int CChordCursor::NextStem(int mode)
{
    if (mode == 0 || m_nOffStem < 0) {
        const std::uint8_t* chord = GetChord();
        if (chord == nullptr || IsDetached()) {
            m_nOffStem = -1;
            return -1;
        }
        // The low four bits hold the stem count, so a walk yields at most 15 stems.
        m_nOffLeft = ChordView(chord).m_bStems & 0x0F;
        m_nOffStem = m_nPos;
    }
    if (m_nOffLeft <= 0)
        return -1;
    const int stem = nextStemAfter(m_nOffStem);
    // The count may exceed the stems present: with a count of 3 and two stems, the third call
    // lands here. Clearing the rest makes later calls return -1 until mode 0 starts anew.
    if (stem < 0) {
        m_nOffLeft = 0;
        return -1;
    }
    m_nOffStem = stem;
    --m_nOffLeft;
    return stem;
}

std::uint8_t* CChordCursor::GetFirstStem()
{
    m_nRecStem = -1;
    m_nRecLeft = 0;
    const std::uint8_t* chord = GetChord();
    if (chord == nullptr || IsDetached())
        return nullptr;
    m_nRecLeft = ChordView(chord).m_bStems & 0x0F;
    m_nRecStem = m_nPos;
    return GetNextStem();
}

std::uint8_t* CChordCursor::GetNextStem()
{
    if (m_nRecStem < 0)
        return GetFirstStem();
    if (m_nRecLeft <= 0)
        return nullptr;
    const int stem = nextStemAfter(m_nRecStem);
    std::uint8_t* record = StreamRecordAt(stem);
    // Stricter than the offset walk: a stem record of another size ends this walk, because callers
    // get the raw record.
    if (record == nullptr || RecordSizeOf(record) != sizeof(StemRecord)) {
        m_nRecLeft = 0;
        return nullptr;
    }
    m_nRecStem = stem;
    --m_nRecLeft;
    return record;
}

// Uses the cursor's own offset walk, as SelectStems and ShiftBy do, so a walk the caller has under
// way is lost.
int CChordCursor::SetHiddenAll(int mode)
{
    int first = -1;
    for (int stem = NextStem(0); stem >= 0; stem = NextStem(0x7FFF)) {
        CStemCursor cursor(m_pScore, m_nCursor, stem);
        const int was = cursor.SetHiddenWithNotes(mode);
        if (first < 0)
            first = was;
    }
    return first;
}

void CChordCursor::SelectStems()
{
    for (int stem = NextStem(0); stem >= 0; stem = NextStem(0x7FFF))
        StreamRecordAt(stem)[5] |= kObjSelected;
}

void CChordCursor::ShiftBy(int dx)
{
    std::uint8_t* chord = GetChord();
    if (chord == nullptr)
        return;
    // A detached chord moves alone, since NextStem yields no stems for it.
    OffsetSRect(reinterpret_cast<VovObject*>(chord)->m_rcBox, dx, 0);
    for (int stem = NextStem(0); stem >= 0; stem = NextStem(0x7FFF))
        OffsetSRect(reinterpret_cast<VovObject*>(StreamRecordAt(stem))->m_rcBox, dx, 0);
}

int CChordCursor::GetStemsRect(LRect& rect) const
{
    const std::uint8_t* chord = GetChord();
    if (chord == nullptr)
        return 0;
    // A copy walks, so the caller's walks are not disturbed.
    CChordCursor walker(*this);
    bool any = false;
    for (int stem = walker.NextStem(0); stem >= 0; stem = walker.NextStem(0x7FFF)) {
        const LRect box =
            ToLRect(reinterpret_cast<const VovObject*>(StreamRecordAt(stem))->m_rcBox);
        // The first box replaces whatever the caller's rectangle held; later ones only widen it.
        // Stems spanning 10 to 20 and 15 to 30 give 10 to 30.
        if (!any) {
            rect = box;
            any = true;
            continue;
        }
        rect.left = std::min(rect.left, box.left);
        rect.top = std::min(rect.top, box.top);
        rect.right = std::max(rect.right, box.right);
        rect.bottom = std::max(rect.bottom, box.bottom);
    }
    if (!any)
        rect = ToLRect(reinterpret_cast<const VovObject*>(chord)->m_rcBox);
    return 1;
}
