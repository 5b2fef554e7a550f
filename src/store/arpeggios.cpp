// Arpeggios: fitting to the marked stems, pairing the halves of a two-stave
// arpeggio, splitting, deleting, their room, and the relinking passes.

#include "arpeggios.h"

#include "chord_cursor.h"
#include "chord_group.h"
#include "midi_link.h"
#include "object_ids.h"
#include "object_stream.h"
#include "records/chord_records.h"
#include "score_access.h"
#include "score_cursor.h"
#include "score_host.h"
#include "stave_block.h"
#include "tagged_cursors.h"
#include "platform/vov_document_block.h"
#include "vov_object.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

constexpr std::uint32_t kArpeggioTag = ObjTag("arpg");
// Bit 7 of a stem's byte 27: the stem belongs to its chord's arpeggio. FitToChord takes the
// arpeggio's height from the stems that carry it.
constexpr std::uint8_t kArpeggioMark = 0x80;
// Where a fitted arpeggio ends left of its chord: at least this close...
constexpr int kNearestGap = 5;
// ...and at most this far.
constexpr int kFarthestGap = 20;

// The pointer reaches into the stave's block, so it is fetched again after work that may move
// records. Callers test it for null where the cursor may stand on something else.
ArpeggioRecord* arpeggioOf(const CObjCursor& cursor)
{
    return reinterpret_cast<ArpeggioRecord*>(cursor.GetObjectOf(kArpeggioTag, sizeof(ArpeggioRecord)));
}

// Walks over a chord's arpeggio and stems stop at these records; whatever else lies between is
// stepped over by its size.
bool endsChordGroup(const std::uint8_t* record)
{
    return HasTag(record, "vrte") || HasTag(record, "grcn") || HasTag(record, "barl") ||
           HasTag(record, "send");
}

// The stave's records from `offset` on, without moving any cursor.
struct StaveView {
    std::uint8_t* block;

    // Walks run up to this offset and not through it, so the last object itself is not visited.
    int last() const { return StaveHeaderOf(block)->m_nLastObject; }
    int used() const { return StaveHeaderOf(block)->m_nUsed; }
    std::uint8_t* at(int offset) const
    {
        // Eight bytes must lie within the used part before the size in byte 4 is read. With 100
        // bytes used, offset 94 is refused since 94 + 8 is 102.
        if (offset < 0 || offset + 8 > used())
            return nullptr;
        std::uint8_t* record = StaveStreamOf(block) + offset;
        // A size below 8 or one that runs past the used bytes makes the record unreadable; the
        // null is what ends the walks on a damaged stream.
        return record[4] >= 8 && offset + record[4] <= used() ? record : nullptr;
    }
    // Reads the size through at(), so `offset` must be that of a readable record.
    int next(int offset) const { return offset + std::max<int>(at(offset)[4], 1); }
};

const SRect& boxOf(const std::uint8_t* record)
{
    return reinterpret_cast<const VovObject*>(record)->m_rcBox;
}

// The cursor's selection and iteration, put back when the scope ends.
class KeptCursor
{
public:
    // Restoring in the destructor covers every early return of the methods below. A scope that
    // uses another cursor's records must not outlive this object, since the cursor then points
    // elsewhere.
    KeptCursor(ScoreContext* context, int cursor) : m_pContext(context), m_nCursor(cursor)
    {
        SaveCursor(context, cursor, m_Mark);
    }
    ~KeptCursor() { RestoreCursor(m_pContext, m_nCursor, m_Mark); }
    KeptCursor(const KeptCursor&) = delete;
    KeptCursor& operator=(const KeptCursor&) = delete;

private:
    ScoreContext* m_pContext;
    int m_nCursor;
    CursorMark m_Mark{};
};

// Selects the stave `index` of the cursor's system; false when it has none.
bool selectStave(ScoreContext* context, int cursor, int index)
{
    // The index is tested first because callers pass `own - 1`, which is -1 for the top stave.
    return index >= 0 && SelectStave(context, cursor, index) != 0;
}

} // namespace

// ---- The chord's arpeggio ------------------------------------------------------

bool CChordCursor::GetArpeggio(CObjCursor* arpeggio) const
{
    // Only a "vrte" chord is looked at. Its arpeggio stands before its first stem, so reaching a
    // stem already means there is none.
    const std::uint8_t* chord = StreamRecordAt(m_nPos);
    if (chord == nullptr || !HasTag(chord, "vrte"))
        return false;
    for (int at = m_nPos + chord[4];;) {
        const std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr || endsChordGroup(record) || HasTag(record, "stem"))
            return false;
        if (HasTag(record, "arpg")) {
            // A null `arpeggio` makes this a plain question; on failure the caller's cursor object
            // is left as it was.
            if (arpeggio != nullptr)
                arpeggio->Attach(m_pScore, m_nCursor, at);
            return true;
        }
        at += record[4];
    }
}

// The left edge of the chord as drawn, in stave coordinates: the arpeggio's when there is one,
// else the chord record's, and 0 when the position holds no record.
int CChordCursor::GetLeftX() const
{
    CArpeggioCursor arpeggio;
    if (GetArpeggio(&arpeggio))
        return boxOf(arpeggio.GetObject()).left;
    const std::uint8_t* chord = StreamRecordAt(m_nPos);
    return chord != nullptr ? boxOf(chord).left : 0;
}

// Narrows the range it is given and does not set it afresh, so callers start from INT_MIN and
// INT_MAX. With a barline ending at 100 before the chord and a next chord at 200 whose arpeggio
// starts at 180, the range becomes 100 to 180.
bool CChordCursor::GetFreeRange(int range[2]) const
{
    std::uint8_t* block = GetStave();
    const std::uint8_t* chord = StreamRecordAt(m_nPos);
    if (block == nullptr || chord == nullptr)
        return true;
    const StaveView view{block};
    const int groupEnd = m_nPos + GetChordSize(chord, view.last() - m_nPos);
    for (int at = view.next(0); at < view.last() && view.at(at) != nullptr;) {
        const std::uint8_t* record = view.at(at);
        const bool bounding = IsChordRecord(record) || HasTag(record, "clef") ||
                              HasTag(record, "tmsg") || HasTag(record, "kysg") ||
                              HasTag(record, "barl");
        if (at == m_nPos) {
            at = groupEnd;
            continue;
        }
        if (bounding && at < m_nPos) {
            // The largest right edge before the chord counts, not that of the nearest record,
            // because a wide earlier object can reach further right than the one after it.
            range[0] = std::max<int>(range[0], boxOf(record).right);
        } else if (bounding) {
            int left = boxOf(record).left;
            if (HasTag(record, "vrte"))
                left = CChordCursor(m_pScore, m_nCursor, at).GetLeftX();
            range[1] = std::min(range[1], left);
        }
        at = IsChordRecord(record) ? at + std::max(GetChordSize(record, view.last() - at), 1)
                                   : view.next(at);
    }
    return true;
}

// ---- One arpeggio ----------------------------------------------------------------

void CArpeggioCursor::SetStyle(int style)
{
    if (ArpeggioRecord* record = arpeggioOf(*this))
        record->m_bStyle = static_cast<std::uint8_t>(style);
}

// The offset of the chord this arpeggio belongs to, or -1. Most lookups end in the backward steps;
// the slower forward walk gives the answer when these meet a record they can't use.
int CArpeggioCursor::GetChordOffset() const
{
    // The arpeggio follows its chord record, with at most other arpeggios
    // between them.
    std::uint8_t* block = GetStave();
    if (block == nullptr || arpeggioOf(*this) == nullptr)
        return -1;
    const StaveView view{block};
    // Chord and arpeggio records are of one size, so the chord is found by
    // stepping back over them; the walk from the stream's start stands in
    // when a record there does not read as either.
    for (int at = m_nPos - static_cast<int>(sizeof(ArpeggioRecord)); at >= 0;
         at -= static_cast<int>(sizeof(ArpeggioRecord))) {
        const std::uint8_t* record = view.at(at);
        // Stepping back by a fixed size may land inside a longer record; bytes there that do not
        // read as a record of that size end the attempt.
        if (record == nullptr || record[4] != sizeof(ArpeggioRecord))
            break;
        if (IsChordRecord(record))
            return at;
        if (!HasTag(record, "arpg"))
            break;
    }
    // A record that is neither chord nor arpeggio resets the candidate, so the chord found is one
    // with nothing but arpeggios between it and this record.
    int chord = -1;
    for (int at = 0; at < m_nPos && view.at(at) != nullptr; at = view.next(at)) {
        if (IsChordRecord(view.at(at)))
            chord = at;
        else if (!HasTag(view.at(at), "arpg"))
            chord = -1;
    }
    return chord;
}

// On failure `chord` is not touched; on success it uses this object's cursor number, so both
// depend on the same selected stave.
bool CArpeggioCursor::AttachChord(CObjCursor& chord) const
{
    const int offset = GetChordOffset();
    if (offset < 0)
        return false;
    chord.Attach(m_pScore, m_nCursor, offset);
    return true;
}

// Returns how many marks were cleared. It gives -1 when this is no arpeggio or the stream breaks
// off before a closing record; marks cleared up to that point stay cleared.
int CArpeggioCursor::ClearStemMarks() const
{
    if (arpeggioOf(*this) == nullptr)
        return -1;
    int cleared = 0;
    for (int at = m_nPos + GetSize();;) {
        std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr)
            return -1;
        if (endsChordGroup(record))
            return cleared;
        if (HasTag(record, "stem") && (record[27] & kArpeggioMark) != 0) {
            record[27] &= static_cast<std::uint8_t>(~kArpeggioMark);
            ++cleared;
        }
        at += record[4];
    }
}

bool CArpeggioCursor::Delete()
{
    // The offset is kept before Discard removes the record, since the MIDI refresh still has to
    // name the place. It is passed negated, as CreateForSelection does for an arpeggio.
    const int offset = m_nPos;
    if (arpeggioOf(*this) == nullptr || Discard() == 0)
        return false;
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(GetContext(), m_nCursor, -offset);
    return true;
}

bool CArpeggioCursor::DeleteWithMarks()
{
    // The marks go first: the walk to the stems starts from this record and its size, which are
    // gone after Delete.
    ClearStemMarks();
    return Delete();
}

namespace
{

// Deletes the other half of a two-stave arpeggio whose first half (of `id`,
// in the stave at `own` with first stave `first`) is already gone: the
// first arpeggio of the id in the neighbouring stave, or with `point` the one
// whose box holds that page point. -1 when none is found, else whether it was
// deleted. The starting stave is selected again.
int deleteOtherHalf(IScoreHost* score, int cursor, int own, int first, int id, const SPoint* point)
{
    ScoreContext* context = score->GetContext();
    // The stave that differs from `first` is the lower half. With first stave 2, a call from stave
    // 2 looks in 3 and a call from 3 looks in 2.
    const int neighbour = own == first ? own + 1 : own - 1;
    int result = -1;
    if (selectStave(context, cursor, neighbour)) {
        // Position -1 lets the first FindNext start at the beginning of the stave's stream.
        CArpeggioCursor other(score, cursor, -1);
        for (int at = other.FindNext(kArpeggioTag); at >= 0; at = other.FindNext(kArpeggioTag)) {
            const ArpeggioRecord* record = arpeggioOf(other);
            if (record == nullptr || record->m_wId != id)
                continue;
            if (point != nullptr) {
                // The conversion comes after the neighbour was selected, because a page point has
                // different stave coordinates there. AlignHalves gives both halves one page
                // rectangle, so one click can lie in both. All four edges count as inside.
                const SPoint inStave = other.PageToStave(point->x, point->y);
                const SRect& box = record->m_Header.m_rcBox;
                if (inStave.x < box.left || inStave.x > box.right || inStave.y < box.top ||
                    inStave.y > box.bottom)
                    continue;
            }
            result = other.DeleteWithMarks() ? 1 : 0;
            break;
        }
    }
    // Runs whether or not the neighbour could be selected, so the caller's cursor is back in its
    // own stave.
    SelectStave(context, cursor, own);
    return result;
}

} // namespace

bool CArpeggioCursor::SpansTwoStaves() const
{
    const ArpeggioRecord* record = arpeggioOf(*this);
    return record != nullptr && record->m_bFirstStave != record->m_bLastStave;
}

// -1 cannot be mistaken for an id, since ids are stored as unsigned 16-bit values.
int CArpeggioCursor::GetGroupId() const
{
    const ArpeggioRecord* record = arpeggioOf(*this);
    return record != nullptr ? record->m_wId : -1;
}

int CArpeggioCursor::DeleteAt(int x, int y)
{
    const SPoint inStave = PageToStave(x, y);
    if (FindAt(inStave.x, inStave.y, kArpeggioTag) < 0)
        return -1;
    // Copied by value: the stave span and id are still needed after DeleteWithMarks has removed
    // the record.
    const ArpeggioRecord record = *arpeggioOf(*this);
    if (!DeleteWithMarks())
        return -1;
    if (record.m_bFirstStave == record.m_bLastStave)
        return 1;
    const SPoint page{x, y};
    const int other = deleteOtherHalf(m_pScore, m_nCursor, GetStaveIndex(GetContext(), m_nCursor),
                                      record.m_bFirstStave, record.m_wId, &page);
    // The first half is gone whether or not its partner was found: the
    // change is reported, so callers refresh what they show.
    return other == 1 ? 2 : 1;
}

// Like DeleteAt without a point: the partner is taken by id alone. The result speaks for this half
// only, so it is true even when no partner was found.
bool CArpeggioCursor::DeleteWithPartner()
{
    const ArpeggioRecord* current = arpeggioOf(*this);
    if (current == nullptr)
        return false;
    const ArpeggioRecord record = *current;
    if (!DeleteWithMarks())
        return false;
    if (record.m_bFirstStave != record.m_bLastStave)
        deleteOtherHalf(m_pScore, m_nCursor, GetStaveIndex(GetContext(), m_nCursor),
                        record.m_bFirstStave, record.m_wId, nullptr);
    return true;
}

// Finds the other half by id in the neighbouring stave. `partner` is attached to the work cursor,
// which is left in that stave, so callers hold a KeptCursor for as long as they use it. A mask of
// 0 accepts any flags; otherwise all the mask's bits must be set.
bool CArpeggioCursor::FindPartnerArpeggio(CArpeggioCursor& partner, int flagsMask) const
{
    const ArpeggioRecord* record = arpeggioOf(*this);
    if (record == nullptr || m_pScore == nullptr)
        return false;
    ScoreContext* context = GetContext();
    // Id, first stave and own stave are read before the work cursor moves, because this object may
    // itself be using it.
    const int id = GetGroupId();
    const int first = record->m_bFirstStave;
    const int own = GetStaveIndex(context, m_nCursor);
    // Copied down to the stave, so that the neighbour is chosen within the same system. When this
    // object already uses the work cursor there is nothing to copy.
    if (m_nCursor != kWorkCursor && m_pScore->CopyCursorPosition(kWorkCursor, m_nCursor, SL_STAVE) == 0)
        return false;
    if (!selectStave(context, kWorkCursor, own == first ? own + 1 : own - 1))
        return false;
    partner.Attach(m_pScore, kWorkCursor, -1);
    for (int at = partner.FindNext(kArpeggioTag); at >= 0; at = partner.FindNext(kArpeggioTag)) {
        const ArpeggioRecord* candidate = arpeggioOf(partner);
        if (candidate != nullptr && candidate->m_wId == id &&
            (candidate->m_Header.m_bFlags & flagsMask) == flagsMask)
            return true;
    }
    return false;
}

// Sets the arpeggio's height to that of the marked stems and its place to a fixed width left of
// the chord. Without a marked stem it returns true and changes nothing; false means that the chord
// or the end of its group was not found.
bool CArpeggioCursor::FitToChord()
{
    ArpeggioRecord* record = arpeggioOf(*this);
    const int chordOffset = GetChordOffset();
    if (record == nullptr || chordOffset < 0)
        return false;
    LRect marked{};
    bool any = false;
    for (int at = m_nPos + GetSize();;) {
        const std::uint8_t* next = StreamRecordAt(at);
        if (next == nullptr)
            return false;
        if (endsChordGroup(next))
            break;
        if (HasTag(next, "stem") && (next[27] & kArpeggioMark) != 0) {
            const SRect& box = boxOf(next);
            // The first marked stem sets all four edges. Starting from the zero rectangle instead
            // would pull the top up to 0.
            if (!any)
                marked = {box.left, box.top, box.right, box.bottom};
            marked.top = std::min<int>(marked.top, box.top);
            marked.bottom = std::max<int>(marked.bottom, box.bottom);
            any = true;
        }
        at += next[4];
    }
    if (!any)
        return true;
    const int chordLeft = boxOf(StreamRecordAt(chordOffset)).left;
    LRect box;
    GetBounds(box);
    // With the chord at 100, an arpeggio ending at 98 leaves a gap of 2 and is moved to end at 95;
    // one ending at 60 leaves 40 and is moved to end at 80. One ending at 90 keeps its left edge
    // and only has its width set.
    const int gap = chordLeft - box.right;
    if (gap < kNearestGap) {
        box.right = chordLeft - kNearestGap;
        box.left = box.right - kArpeggioWidth;
    } else if (gap <= kFarthestGap) {
        box.right = box.left + kArpeggioWidth;
    } else {
        box.right = chordLeft - kFarthestGap;
        box.left = box.right - kArpeggioWidth;
    }
    box.top = marked.top;
    box.bottom = marked.bottom;
    // The second argument is the distance from the box's left to the chord's left. It is worked
    // out after the box has moved, so that the anchor falls on the chord.
    SetBounds(box, chordLeft - box.left);
    return true;
}

// Gives both halves one page rectangle, placed at whichever starts further left and covering the
// height of both. Each half should have been fitted first, as its bounds go into the result.
void CArpeggioCursor::AlignHalves(CArpeggioCursor& partner)
{
    LRect own;
    LRect other;
    // GetPageBounds fills the rectangle and returns the distance from its left to the anchor; both
    // distances are needed before either half is changed.
    const int ownDx = GetPageBounds(own);
    const int otherDx = partner.GetPageBounds(other);
    const bool ownLeads = own.left <= other.left;
    LRect rect = ownLeads ? own : other;
    rect.top = std::min(own.top, other.top);
    rect.bottom = std::max(own.bottom, other.bottom);
    rect.bottom += (rect.bottom - rect.top) % (kArpeggioHeight / 2);
    // The half whose left moves keeps its anchor where it was.
    SetPageBounds(rect, ownLeads ? ownDx : ownDx + own.left - rect.left);
    // If the partner's left was 60 with distance 10, its anchor is at 70. Moved to a left of 50 it
    // gets 10 + 60 - 50 = 20, which is 70 again.
    partner.SetPageBounds(rect, ownLeads ? otherDx + other.left - rect.left : otherDx);
}

// Fits the arpeggio and, when it spans two staves, its partner too. The result holds this record's
// offset in the low 16 bits and the partner's in the high 16: 0 for an arpeggio of one stave,
// 0xFFFF when no partner was found. It is -1 when the fitting failed. A negative `style` keeps the
// styles as they are.
int CArpeggioCursor::LinkArpeggio(int style)
{
    ScoreContext* context = GetContext();
    // The partner search moves the work cursor; it goes back only after the partner has been
    // fitted and aligned.
    KeptCursor keep(context, kWorkCursor);
    if (!FitToChord())
        return -1;
    if (style >= 0)
        SetStyle(style);
    ArpeggioRecord* record = arpeggioOf(*this);
    if (record->m_bFirstStave == record->m_bLastStave)
        return m_nPos & 0xFFFF;
    CArpeggioCursor partner;
    if (!FindPartnerArpeggio(partner, 0)) {
        const int own = GetStaveIndex(context, m_nCursor);
        // Without a partner the record is turned into an arpeggio of its own stave, so later calls
        // no longer look for the other half.
        record = arpeggioOf(*this);
        record->m_bFirstStave = record->m_bLastStave = static_cast<std::uint8_t>(own);
        return (m_nPos & 0xFFFF) | 0xFFFF << 16;
    }
    // The partner is fitted to its own chord first, so the common rectangle covers the marked
    // stems of both staves.
    partner.FitToChord();
    AlignHalves(partner);
    if (style >= 0)
        partner.SetStyle(style);
    return (m_nPos & 0xFFFF) | (partner.GetPos() & 0xFFFF) << 16;
}

int CArpeggioCursor::LinkAt(int x, int y, int style)
{
    const SPoint inStave = PageToStave(x, y);
    if (FindAt(inStave.x, inStave.y, kArpeggioTag) < 0)
        return -1;
    return LinkArpeggio(style);
}

// Turns the two halves into separate arpeggios, each with its own stave as span and a new id. The
// partner is looked up before anything is written, so without one the arpeggio stays as it was.
bool CArpeggioCursor::SplitArpeggio()
{
    ArpeggioRecord* record = arpeggioOf(*this);
    if (record == nullptr)
        return false;
    ScoreContext* context = GetContext();
    const int own = GetStaveIndex(context, m_nCursor);
    KeptCursor keepWork(context, kWorkCursor);
    CArpeggioCursor partner;
    if (!FindPartnerArpeggio(partner, 0))
        return false;
    ArpeggioRecord* other = arpeggioOf(partner);
    const int partnerStave = GetStaveIndex(context, kWorkCursor);
    other->m_bFirstStave = other->m_bLastStave = static_cast<std::uint8_t>(partnerStave);
    // Both halves get new ids, this one below, so a search by the old shared id finds neither.
    other->m_wId = static_cast<std::uint16_t>(NewObjectId());
    other->m_bStyle = record->m_bStyle;
    other->m_bDefault = record->m_bDefault;
    // Read while the work cursor still stands in the partner's stave and before the layout call.
    const int partnerChord = partner.GetChordOffset();
    {
        // The column is laid out with cursor 0 placed in the partner's stave. The inner scope puts
        // cursor 0 back before this object's record is used again, which matters when this object
        // works on cursor 0.
        KeptCursor keepFirst(context, 0);
        if (m_pScore->CopyCursorPosition(0, kWorkCursor, SL_STAVE) != 0 && partnerChord >= 0)
            m_pScore->LayoutNoteColumn(partnerChord, 0, 0, 0);
    }
    // Fetched again, because the pointer from the start dates from before the layout.
    record = arpeggioOf(*this);
    record->m_wId = static_cast<std::uint16_t>(NewObjectId());
    record->m_bFirstStave = record->m_bLastStave = static_cast<std::uint8_t>(own);
    return FitToChord();
}

// False only for an arpeggio of one stave with exactly one marked stem that has exactly one note.
// Two-stave arpeggios are kept without counting, and so is one without marked stems.
bool CArpeggioCursor::IsNeeded() const
{
    const ArpeggioRecord* record = arpeggioOf(*this);
    if (record == nullptr || record->m_bFirstStave != record->m_bLastStave)
        return true;
    int marked = 0;
    int notes = 0;
    for (int at = m_nPos + GetSize();;) {
        const std::uint8_t* next = StreamRecordAt(at);
        if (next == nullptr || endsChordGroup(next))
            break;
        if (HasTag(next, "stem") && (next[27] & kArpeggioMark) != 0) {
            ++marked;
            // The high four bits of byte 18 are the note count: 0x10 gives 1, 0x30 gives 3. The
            // value of the last marked stem is kept, which is enough since it only matters when
            // there is one.
            notes = next[18] >> 4;
        }
        at += next[4];
    }
    return !(marked == 1 && notes == 1);
}

// Moves the arpeggio and adds its old and new page boxes to `rect`, so that both places can be
// redrawn. Moving a box of 10 to 30 right by 5 adds 10 to 35.
void CArpeggioCursor::MoveBy(int dx, int dy, LRect& rect)
{
    LRect before;
    const int anchor = GetPageBounds(before);
    LRect after = before;
    after.Offset(dx, dy);
    // The distance to the anchor is unchanged, so the anchor moves along with the box.
    SetPageBounds(after, anchor);
    const LRect both{std::min(before.left, after.left), std::min(before.top, after.top),
                     std::max(before.right, after.right), std::max(before.bottom, after.bottom)};
    // An empty rectangle is replaced and not joined, since its corner would otherwise stretch the
    // area.
    if (rect.IsEmpty())
        rect = both;
    else
        rect = {std::min(rect.left, both.left), std::min(rect.top, both.top),
                std::max(rect.right, both.right), std::max(rect.bottom, both.bottom)};
}

// The room the arpeggio may move in: from the objects before its chord up to the chord's own left
// edge. For a two-stave arpeggio it is cut down to what the partner's chord allows as well. The
// left bound is then drawn in so that the room is no wider than the arpeggio plus the farthest
// gap.
bool CArpeggioCursor::GetFreeRange(int range[2]) const
{
    const int chord = GetChordOffset();
    if (chord < 0)
        return false;
    const CChordCursor own(m_pScore, m_nCursor, chord);
    own.GetFreeRange(range);
    // The chord's version stops at the next object to the right; an arpeggio must stay left of its
    // own chord, so that bound is replaced.
    range[1] = boxOf(own.GetObject()).left;
    const ArpeggioRecord* record = arpeggioOf(*this);
    if (record->m_bFirstStave != record->m_bLastStave) {
        KeptCursor keepWork(GetContext(), kWorkCursor);
        CArpeggioCursor partner;
        const int partnerChord =
            FindPartnerArpeggio(partner, 0) ? partner.GetChordOffset() : -1;
        if (partnerChord >= 0) {
            const CChordCursor other(m_pScore, kWorkCursor, partnerChord);
            // A fresh open range for the partner's chord, because its GetFreeRange narrows
            // whatever it is given.
            int narrow[2] = {INT_MIN, INT_MAX};
            other.GetFreeRange(narrow);
            narrow[1] = boxOf(other.GetObject()).left;
            range[0] = std::max(range[0], narrow[0]);
            range[1] = std::min(range[1], narrow[1]);
        }
    }
    // The range is open (INT_MIN) on the left when nothing stands before
    // the chord: its width is worked in 64 bits.
    if (std::int64_t{range[1]} - range[0] > kArpeggioWidth + kFarthestGap)
        range[0] = range[1] - kArpeggioWidth - kFarthestGap;
    return true;
}

// True when the box lies strictly inside the free range. Otherwise `correction` receives the
// horizontal shift that brings it back; `a` is the box to fall back on when the bound itself can't
// be used. The left side is tested first. Without a range the result is false and `correction` is
// not set.
bool CArpeggioCursor::CheckFit(const LRect& a, int& correction) const
{
    int room[2] = {INT_MIN, INT_MAX};
    if (!GetFreeRange(room))
        return false;
    LRect box;
    GetBounds(box);
    if (box.left > room[0]) {
        if (box.right < room[1])
            return true;
        // With the bound at 200 and the box ending at 205, the shift is 200 - 205 - 1 = -6, so it
        // ends at 199. If `a` ends at 203, already past the bound, the shift is -2 and the box
        // returns to that edge.
        correction = a.right < room[1] ? room[1] - box.right - 1 : a.right - box.right;
        return false;
    }
    // With the bound at 100 and the box starting at 90, the shift is 11 and it starts at 101. If
    // `a` starts at 95, it is 5 and the box returns there.
    correction = room[0] < a.left ? room[0] - box.left + 1 : a.left - box.left;
    return false;
}

// ---- Passes ------------------------------------------------------------------------

int SplitArpeggioAtCurrent(IScoreHost* score, int cursor)
{
    // Returns 1 only when the cursor's current object is a two-stave arpeggio and the split
    // succeeded; in all other cases 0.
    if (score == nullptr)
        return 0;
    CArpeggioCursor arpeggio(score, cursor, GetObjectOffset(score->GetContext(), cursor));
    if (!arpeggio.SpansTwoStaves())
        return 0;
    return arpeggio.SplitArpeggio() ? 1 : 0;
}

int IsChordInCrossStaveArpeggio(IScoreHost* score, int cursor, int offset)
{
    if (score == nullptr)
        return 0;
    // The arpeggio found is attached to the caller's own cursor, so the cursor's state is saved
    // and put back around the question.
    KeptCursor keep(score->GetContext(), cursor);
    CArpeggioCursor arpeggio;
    if (!CChordCursor(score, cursor, offset).GetArpeggio(&arpeggio))
        return 0;
    return arpeggio.SpansTwoStaves() ? 1 : 0;
}

namespace
{

// The first "arpg" of the cursor's stave at or after `from`, which is where
// a record starts (with the given id unless it is negative); -1 when none.
int findArpeggio(ScoreContext* context, int cursor, int from, int id)
{
    if (GetStaveHeader(context, cursor) == nullptr)
        return -1;
    const StaveView view{GetScoreCursor(context, cursor)->m_pStave};
    for (int at = from; at < view.last() && view.at(at) != nullptr; at = view.next(at)) {
        const std::uint8_t* record = view.at(at);
        // The size must match exactly before the id is read through the record type.
        if (HasTag(record, "arpg") && record[4] == sizeof(ArpeggioRecord) &&
            (id < 0 || reinterpret_cast<const ArpeggioRecord*>(record)->m_wId == id))
            return at;
    }
    return -1;
}

// The first "arpg" of the id in the cursor's stave, looked for from `hint`
// (where a record starts) to the end and then from the start; -1 when none.
int findArpeggioOfId(ScoreContext* context, int cursor, int hint, int id)
{
    // A hint of 0 has already searched the whole stave, so the second search is left out.
    const int found = findArpeggio(context, cursor, hint, id);
    return found >= 0 || hint == 0 ? found : findArpeggio(context, cursor, 0, id);
}

// Pairs the arpeggio at `upper` of the cursor's stave with the first one of
// its id in the stave below (looked for from `hint` on): both get a new
// shared id and span (stave, stave + 1), and are fitted and aligned as
// LinkArpeggio does. The lower one's offset, -1 when the stave below has
// none. ScoreCursor 3 is put back.
int pairWithLower(IScoreHost* score, int cursor, int stave, CArpeggioCursor& upper, int hint)
{
    ScoreContext* context = score->GetContext();
    KeptCursor keepWork(context, kWorkCursor);
    // Copied only down to the system, since the stave is chosen next. In the lowest stave there is
    // none below and the pairing ends here, with nothing written.
    if (score->CopyCursorPosition(kWorkCursor, cursor, SL_SYSTEM) == 0 ||
        !selectStave(context, kWorkCursor, stave + 1))
        return -1;
    // The old id is still in the upper record here; it is the key for the search and is
    // overwritten only after a match.
    const int lower = findArpeggioOfId(context, kWorkCursor, hint, arpeggioOf(upper)->m_wId);
    if (lower < 0)
        return -1;
    CArpeggioCursor partner(score, kWorkCursor, lower);
    // With a new id this pair stands apart from other records that still carry the old one.
    const auto shared = static_cast<std::uint16_t>(NewObjectId());
    for (ArpeggioRecord* half : {arpeggioOf(upper), arpeggioOf(partner)}) {
        half->m_wId = shared;
        half->m_bFirstStave = static_cast<std::uint8_t>(stave);
        half->m_bLastStave = static_cast<std::uint8_t>(stave + 1);
    }
    // The halves are aligned only when both could be fitted. The pairing is written already and
    // holds either way, so the lower offset is returned in both cases.
    if (upper.FitToChord() && partner.FitToChord())
        upper.AlignHalves(partner);
    return lower;
}

} // namespace

// Rebuilds the arpeggios of the cursor's system from the top stave down. Each one is paired with
// one of its id in the stave below; one left without a partner becomes an arpeggio of its own
// stave, or is deleted when IsNeeded says it has no use. The work cursor is refused because the
// pairing uses it.
void RelinkStaveArpeggios(IScoreHost* score, int cursor)
{
    if (score == nullptr || cursor == kWorkCursor)
        return;
    ScoreContext* context = score->GetContext();
    if (GetCursorLevel(context, cursor) < SL_SYSTEM)
        return;
    KeptCursor keep(context, cursor);
    // The lower halves this pass has paired, by offset in the stave below.
    // They are kept here and not marked in the records: the flag bit a mark
    // would take hides the record.
    std::vector<int> paired;
    const int staves = GetStaveCount(context, cursor);
    for (int stave = 0; stave < staves && selectStave(context, cursor, stave); ++stave) {
        // Offsets in the next stave, collected while this one is walked. They take the place of
        // `paired` when the walk moves down.
        std::vector<int> pairedBelow;
        for (int at = findArpeggio(context, cursor, 0, -1); at >= 0;) {
            // A lower half has its partner above. Without this skip it would be tried against the
            // stave below it and its pair broken up.
            if (const auto found = std::find(paired.begin(), paired.end(), at);
                found != paired.end()) {
                paired.erase(found);
                at = findArpeggio(context, cursor, at + static_cast<int>(sizeof(ArpeggioRecord)), -1);
                continue;
            }
            CArpeggioCursor arpeggio(score, cursor, at);
            ArpeggioRecord* record = arpeggioOf(arpeggio);
            // The search starts behind the last partner found, so several arpeggios of one id pair
            // in order: the first above with the first below, the second with the second.
            const int hint = pairedBelow.empty() ? 0 : pairedBelow.back() + static_cast<int>(sizeof(ArpeggioRecord));
            const int lower = pairWithLower(score, cursor, stave, arpeggio, hint);
            if (lower >= 0) {
                pairedBelow.push_back(lower);
            } else {
                // The span and id are set before IsNeeded is asked, since that keeps any record
                // still spanning two staves.
                record->m_bFirstStave = record->m_bLastStave = static_cast<std::uint8_t>(stave);
                record->m_wId = static_cast<std::uint16_t>(NewObjectId());
                if (arpeggio.IsNeeded()) {
                    // -1 leaves the style alone; as the span is now one stave, this only fits the
                    // arpeggio to its chord.
                    arpeggio.LinkArpeggio(-1);
                } else if (arpeggio.DeleteWithMarks()) {
                    // The records after it moved up into its place.
                    for (int& offset : paired)
                        if (offset > at)
                            offset -= static_cast<int>(sizeof(ArpeggioRecord));
                    // The search resumes at the same offset, where the next record now stands.
                    // Going on by one record size would skip it.
                    at = findArpeggio(context, cursor, at, -1);
                    continue;
                }
            }
            at = findArpeggio(context, cursor, at + static_cast<int>(sizeof(ArpeggioRecord)), -1);
        }
        // The offsets just found in the stave below are the ones to skip in the next round.
        paired = std::move(pairedBelow);
    }
}

// Runs RelinkStaveArpeggios on each system it can select, through all parts and pages. The
// caller's position is put back at the end, also when a part can't be selected and the walk stops
// early.
void RelinkAllArpeggios(IScoreHost* score, int cursor)
{
    if (score == nullptr || cursor == kWorkCursor)
        return;
    ScoreContext* context = score->GetContext();
    KeptCursor keep(context, cursor);
    ResetCursor(context, cursor);
    for (int part = 0; part < GetScorePartCount(context); ++part) {
        if (SelectScorePart(context, cursor, part) == 0)
            return;
        for (int page = 0, pages = GetPageCount(context, cursor); page < pages; ++page) {
            if (SelectPage(context, cursor, page) == 0)
                break;
            for (int system = 0, systems = GetSystemCount(context, cursor); system < systems;
                 ++system)
                if (SelectSystem(context, cursor, system) != 0)
                    RelinkStaveArpeggios(score, cursor);
        }
        // The page and system of this part are let go before the next part is selected.
        UnselectAtDepth(context, cursor, CD_SCOREPART);
    }
}

// ---- Creating over the selection ----------------------------------------------------

namespace
{

// What the scan of the selection found.
struct SelectionScan {
    // -1 in these four means nothing found yet. They are indices, so 0 is a real value.
    int page = -1;
    int system = -1;
    int firstStave = -1;
    int lastStave = -1;
    int chords = 0;
    int stems = 0;
    int singleNoteStems = 0;
    // Together with `stems` this shows the case of one selected stem with one note, for which no
    // arpeggio is made.
    int marked = 0;
    bool rest = false;
    bool misaligned = false;
    // The page rectangle of the new arpeggio, fixed by the first stem.
    bool placed = false;
    // Left edge and width of the first selected stem, in stave coordinates. The other chords are
    // measured against them.
    int x0 = 0;
    int width = 0;
    LRect rect;
    // An arpeggio already in front of a selected chord.
    bool arpeggioMet = false;
    // Style and span of the existing arpeggio met last; a later chord's values replace earlier
    // ones.
    int style = -1;
    bool twoStaveMet = false;
    int arpeggioFirst = -1;
    int arpeggioLast = -1;
    int arpeggioId = 0;
};

// The selected stave's records as the selection sees them. The stave is
// looked up at every access: an insertion may move its block.
struct SelectedRecords {
    const ScoreCursor* cursor;
    // Set when the whole system is marked; then each record counts as selected, whatever its own
    // flag says.
    bool all;

    StaveView viewNow() const { return StaveView{cursor->m_pStave}; }

    // `offset` must be that of a readable record unless `all` is set, because its flag byte is
    // read without a test.
    bool selected(int offset) const { return all || (viewNow().at(offset)[5] & kObjSelected) != 0; }
    // The offsets of the chord's stems, and of its arpeggio (-1 when none).
    void chordParts(int chord, std::vector<int>& stems, int& arpeggio) const
    {
        const StaveView view = viewNow();
        stems.clear();
        arpeggio = -1;
        for (int at = view.next(chord); at < view.last() && view.at(at) != nullptr;
             at = view.next(at)) {
            const std::uint8_t* record = view.at(at);
            if (endsChordGroup(record))
                return;
            // As in GetArpeggio, only a record before the first stem counts, and the first such
            // one is taken.
            if (HasTag(record, "arpg") && stems.empty() && arpeggio < 0)
                arpeggio = at;
            else if (HasTag(record, "stem"))
                stems.push_back(at);
        }
    }
};

// Calls visit(stave index, records) for every stave of the cursor's system
// that takes part in the selection.
template <typename Visit> void forSelectedStaves(ScoreContext* context, int cursor, Visit&& visit)
{
    // The cursor itself moves from stave to stave and is left on the last one tried, so callers
    // select again what they need. A mark on the system takes in all its staves; otherwise each
    // stave needs its own.
    ScoreCursor* c = GetScoreCursor(context, cursor);
    const bool all = (c->m_pSystem->m_abKept[0] & kNodeSelected) != 0;
    for (int stave = 0, staves = GetStaveCount(context, cursor); stave < staves; ++stave) {
        if (!selectStave(context, cursor, stave))
            return;
        if (!all && (StaveHeaderOf(c->m_pStave)->m_abKept[0] & kNodeSelected) == 0)
            continue;
        visit(stave, SelectedRecords{c, all});
    }
}

// Adds one stave's selected chords to the scan without changing the score. The caller passes the
// same scan for each stave of a system, so counts, reference stem and rectangle run on from one
// stave to the next.
void scanStave(ScoreContext* context, int cursor, int stave, const SelectedRecords& records,
               SelectionScan& scan)
{
    const SRect* origin = GetStaveRect(context, cursor);
    const StaveView view = records.viewNow();
    std::vector<int> stems;
    for (int at = view.next(0); at < view.last();) {
        const std::uint8_t* chord = view.at(at);
        if (chord == nullptr)
            return;
        // The whole chord group is stepped over at once; the minimum of 1 keeps the walk moving
        // forward.
        const int next = at + std::max(GetChordSize(chord, view.last() - at), 1);
        if (!HasTag(chord, "vrte") || !records.selected(at)) {
            at = next;
            continue;
        }
        ++scan.chords;
        // The first stave is set once and the last one overwritten, so their difference tells how
        // far the selection reaches.
        scan.firstStave = scan.firstStave < 0 ? stave : scan.firstStave;
        scan.lastStave = stave;
        int arpeggio = -1;
        records.chordParts(at, stems, arpeggio);
        if (arpeggio >= 0) {
            const auto* existing = reinterpret_cast<const ArpeggioRecord*>(view.at(arpeggio));
            scan.arpeggioMet = true;
            scan.style = existing->m_bStyle;
            if (existing->m_bFirstStave != existing->m_bLastStave) {
                scan.twoStaveMet = true;
                scan.arpeggioFirst = existing->m_bFirstStave;
                scan.arpeggioLast = existing->m_bLastStave;
                scan.arpeggioId = existing->m_wId;
            }
        }
        bool firstOfChord = true;
        for (const int stemOffset : stems) {
            if (!records.selected(stemOffset))
                continue;
            const std::uint8_t* stem = view.at(stemOffset);
            const int notes = stem[18] >> 4;
            // A stem with no notes stands for a rest, which makes CreateForSelection give up.
            if (notes == 0)
                scan.rest = true;
            ++scan.stems;
            scan.singleNoteStems += notes == 1 ? 1 : 0;
            scan.marked += (stem[27] & kArpeggioMark) != 0 ? 1 : 0;
            const SRect& box = boxOf(stem);
            // Every selected stem is counted above, but only the first of each chord is used for
            // alignment and for the rectangle.
            if (!firstOfChord)
                continue;
            firstOfChord = false;
            if (!scan.placed) {
                scan.placed = true;
                scan.x0 = box.left;
                scan.width = box.right - box.left;
                // The new arpeggio ends half its width left of the first stem, in page
                // coordinates. With the stem at 100 and the stave at 40, the right edge is 140
                // less that half.
                const int right = scan.x0 - kArpeggioWidth / 2 + origin->left;
                scan.rect = {right - kArpeggioWidth, box.top + origin->top, right, 0};
            } else if (std::abs(box.left - scan.x0) > scan.width) {
                // With a first stem at 100 that is 12 wide, a chord at 112 still counts as the
                // same column and one at 113 does not.
                scan.misaligned = true;
            }
            // Each further chord replaces the bottom, so in the end it is that of the last chord
            // met. LinkArpeggio later fits the height to the marked stems.
            scan.rect.bottom = box.bottom + origin->top;
        }
        at = next;
    }
}

} // namespace

// Works in two passes. The first only reads: it finds the first system with selected chords and
// decides whether an arpeggio is possible there. The second inserts or reuses a record for each
// selected chord, marks the selected stems and gives all records one id, by which LinkArpeggio
// then finds the halves. Returns -1 when the selection is refused or the work fails.
int CArpeggioCursor::CreateForSelection(int style, bool hidden)
{
    ScoreContext* context = GetContext();
    const int cursor = m_nCursor;
    if (context == nullptr || GetCursorLevel(context, cursor) < SL_SCOREPART)
        return -1;
    KeptCursor keep(context, cursor);
    UnselectAtDepth(context, cursor, CD_PAGE);
    SelectionScan scan;
    // Both loops stop at the first system with a selected chord; chords selected in later systems
    // play no part.
    for (int page = 0, pages = GetPageCount(context, cursor); page < pages && scan.chords == 0;
         ++page) {
        if (SelectPage(context, cursor, page) == 0)
            break;
        for (int system = 0, systems = GetSystemCount(context, cursor);
             system < systems && scan.chords == 0; ++system) {
            if (SelectSystem(context, cursor, system) == 0)
                break;
            forSelectedStaves(context, cursor, [&](int stave, const SelectedRecords& records) {
                scanStave(context, cursor, stave, records, scan);
            });
            if (scan.chords > 0) {
                scan.page = page;
                scan.system = system;
            }
        }
    }
    // Rests, chords that don't line up and a selection reaching over more than two neighbouring
    // staves are refused before anything is written.
    if (scan.chords == 0 || scan.rest || scan.misaligned || scan.lastStave - scan.firstStave > 1)
        return -1;
    if (scan.stems == 1 && scan.singleNoteStems == 1)
        return -1;
    const bool oneStave = scan.firstStave == scan.lastStave;
    // The selected stems already form this very arpeggio in this style, so there is nothing to do.
    if (scan.marked == scan.stems && oneStave && !scan.twoStaveMet && scan.style == style)
        return -1;
    // A selected chord has an arpeggio, yet none of the selected stems belongs to it.
    if (scan.marked == 0 && scan.arpeggioMet)
        return -1;
    int first = scan.firstStave;
    int last = scan.lastStave;
    int id = -1;
    if (scan.twoStaveMet) {
        // For an arpeggio on staves 1 and 2, a selection in stave 3 alone, or in 2 and 3, matches
        // neither end and is refused.
        if (first != scan.arpeggioFirst && last != scan.arpeggioLast)
            return -1;
        // With only one half's stave selected, span and id are taken over from the existing
        // arpeggio, so that the other half still matches. In the example, a selection in stave 1
        // alone gives span 1 to 2 and the old id.
        if (oneStave && (first == scan.arpeggioFirst || first == scan.arpeggioLast)) {
            first = scan.arpeggioFirst;
            last = scan.arpeggioLast;
            id = scan.arpeggioId;
        }
    }
    if (id < 0)
        id = NewObjectId();

    // Put the arpeggio in front of every selected chord of the system.
    SelectPage(context, cursor, scan.page);
    // The scan has moved the cursor through pages and systems, so the place it found is selected
    // again.
    SelectSystem(context, cursor, scan.system);
    int offsets[2] = {0, 0};
    int placedCount = 0;
    int firstArpeggioStave = -1;
    bool failed = false;
    forSelectedStaves(context, cursor, [&](int stave, const SelectedRecords& records) {
        std::vector<int> stems;
        const auto chordEnd = [&](int chord) {
            const StaveView view = records.viewNow();
            return chord + std::max(GetChordSize(view.at(chord), view.last() - chord), 1);
        };
        for (int at = records.viewNow().next(0); !failed && at < records.viewNow().last();) {
            const std::uint8_t* chord = records.viewNow().at(at);
            if (chord == nullptr)
                return;
            if (!HasTag(chord, "vrte") || !records.selected(at)) {
                at = chordEnd(at);
                continue;
            }
            int arpeggio = -1;
            records.chordParts(at, stems, arpeggio);
            if (arpeggio < 0 && !stems.empty()) {
                // The new record is inserted at the current object. Standing on the first stem
                // puts it between chord and stems, where GetArpeggio and chordParts look for it.
                GoToObject(context, cursor, stems.front());
                if (NewObject(context, cursor, sizeof(ArpeggioRecord), OT_ARPG) == nullptr) {
                    failed = true;
                    return;
                }
                // The insertion has shifted the stems, so their offsets are collected again, now
                // along with that of the new record.
                records.chordParts(at, stems, arpeggio);
            }
            // Still negative only for a chord without stems, which gets no arpeggio.
            if (arpeggio < 0) {
                at = chordEnd(at);
                continue;
            }
            CArpeggioCursor made(m_pScore, cursor, arpeggio);
            // The page rectangle is set first with distance 0 and read back in stave coordinates.
            // Only then can the distance to the chord, whose x is in the stave's terms, be worked
            // out and stored.
            const int chordX = GetObjectX(records.viewNow().at(at));
            made.SetPageBounds(scan.rect, 0);
            LRect box;
            made.GetBounds(box);
            made.SetBounds(box, chordX - box.left);
            ArpeggioRecord* record = arpeggioOf(made);
            record->m_wId = static_cast<std::uint16_t>(id);
            record->m_bFirstStave = static_cast<std::uint8_t>(first);
            record->m_bLastStave = static_cast<std::uint8_t>(last);
            record->m_bStyle = static_cast<std::uint8_t>(style);
            record->m_bDefault = g_VovDocBlock.Byte(109);
            if (hidden)
                made.SetHidden(1);
            // Stems of the chord that are not selected get no mark here, so they do not by
            // themselves stretch the arpeggio.
            for (const int stemOffset : stems)
                if (records.selected(stemOffset))
                    records.viewNow().at(stemOffset)[27] |= kArpeggioMark;
            // Only the first two offsets are reported, but every selected chord is handled.
            if (placedCount < 2)
                offsets[placedCount] = arpeggio;
            if (placedCount++ == 0)
                firstArpeggioStave = stave;
            if (IMidiLink* link = GetMidiLink())
                link->RefreshMidiMeasure(context, cursor, -arpeggio);
            at = chordEnd(at);
        }
    });
    if (failed || placedCount == 0)
        return -1;
    // Linking starts from the first arpeggio placed, so its stave must be the selected one. Its
    // offset still holds: later insertions in that stave were made behind it.
    SelectStave(context, cursor, firstArpeggioStave);
    CArpeggioCursor linked(m_pScore, cursor, offsets[0]);
    const int result = linked.LinkArpeggio(style);
    // The low 16 bits hold the first arpeggio's offset and the high 16 the second's, which stay 0
    // when only one was placed.
    return result < 0 ? -1 : (offsets[0] & 0xFFFF) | (offsets[1] & 0xFFFF) << 16;
}
