/*
 * Answers questions about a score by walking the tagged records of its staves: clefs, keys, time
 * signatures, barlines, stems, and counts of staves and pages. ObjScan searches the stave selected
 * in a cursor, moving that cursor's object position and noting what it passes. The lookups over a
 * score part and BarPos instead select staves themselves, read them through StaveRecords and put
 * the cursor back through SavedCursor; BarPos::Select is the exception that moves the cursor for
 * good. BarPos keeps its own score part, page and system, which its queries update as they go.
 */
#include "stave_scans.h"

#include "native_bytes.h"
#include "object_stream.h"
#include "records/staff_records.h"
#include "score_access.h"
#include "score_cursor.h"
#include "score_host.h"
#include "stave_block.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// A null or empty tag matches every record, so a scan with one steps to the next record whatever
// it is.
bool tagMatches(const std::uint8_t* record, const char* tag, int letters)
{
    if (tag == nullptr || tag[0] == 0)
        return true;
    // Compares of a known length compile to one load each, not a library
    // call for every record a scan passes.
    return letters == 4 ? std::memcmp(record, tag, 4) == 0
                        : std::memcmp(record, tag, static_cast<std::size_t>(letters)) == 0;
}

// The count is signed by the kind: a count of 3 gives -3 for kind 1 and 3 for any other kind.
int keyOf(const std::uint8_t* record)
{
    const auto* key = reinterpret_cast<const KeySignatureRecord*>(record);
    return key->m_bKind == 1 ? -key->m_bCount : key->m_bCount;
}

// The top bit is not part of the clef value, so 0x82 and 0x02 both give 2.
int clefOf(const std::uint8_t* record)
{
    return reinterpret_cast<const ClefRecord*>(record)->m_bClef & 0x7F;
}

int barNumberOf(const std::uint8_t* record)
{
    return reinterpret_cast<const BarlineRecord*>(record)->m_nMeasure;
}

// The denominator goes into the high byte and the numerator into the low one, so 3/4 gives 4 * 256
// + 3 = 1027.
int timeOf(const std::uint8_t* record)
{
    const auto* time = reinterpret_cast<const TimeSignatureRecord*>(record);
    return time->m_bDenominator << 8 | time->m_bNumerator;
}

// The records of a stave from its second on, without moving any cursor.
class StaveRecords
{
public:
    // Both pointers come from the cursor's current selection, so a stave has to be selected first,
    // and the object must not outlive changes to that stave.
    StaveRecords(ScoreContext* context, int cursor)
        : m_pHeader(GetStaveHeader(context, cursor)), m_pStream(GetObjectStream(context, cursor))
    {
    }
    bool Valid() const { return m_pHeader != nullptr; }
    // Calls visit(offset, record) for every record after the first up to the
    // stave-end record; stops when it returns true. True when stopped.
    template <typename Visit> bool ForEach(Visit&& visit) const
    {
        // The last object's offset is included in the walk. The test of 8 bytes against m_nUsed
        // keeps a visitor from getting a record whose start is cut off: with 205 bytes used, a
        // record at 200 is not visited. The step is at least 1, so a size of zero cannot hold the
        // loop in place.
        const int last = m_pHeader->m_nLastObject;
        for (int at = std::max<int>(RecordSizeOf(m_pStream), 1);
             at <= last && at + 8 <= m_pHeader->m_nUsed;
             at += std::max<int>(RecordSizeOf(m_pStream + at), 1))
            if (visit(at, m_pStream + at))
                return true;
        return false;
    }

private:
    const StaveHeader* m_pHeader;
    const std::uint8_t* m_pStream;
};

// The cursor's selection, put back when the scope ends.
class SavedCursor
{
public:
    // Made before the cursor is moved; from then on every return path restores the selection.
    SavedCursor(ScoreContext* context, int cursor) : m_pContext(context), m_nCursor(cursor)
    {
        SaveCursor(context, cursor, m_Mark);
    }
    ~SavedCursor() { RestoreCursor(m_pContext, m_nCursor, m_Mark); }
    // A copy would restore the same cursor a second time when it ended.
    SavedCursor(const SavedCursor&) = delete;
    SavedCursor& operator=(const SavedCursor&) = delete;

private:
    ScoreContext* m_pContext;
    int m_nCursor;
    CursorMark m_Mark{};
};

// Calls visit(records) for the stave that shows `part` in every system of
// every page of the cursor's score part, until it returns true.
template <typename Visit> void forEachPartStave(IScoreHost* score, int cursor, int part, Visit&& visit)
{
    // Without a score, or with no score part selected, nothing is visited and callers keep their
    // default result.
    if (score == nullptr)
        return;
    ScoreContext* context = score->GetContext();
    if (GetCursorLevel(context, cursor) < SL_SCOREPART)
        return;
    SavedCursor saved(context, cursor);
    // Drops the page and what lies below it but stays in the score part, so the walk starts at its
    // first page wherever the cursor stood.
    UnselectAtDepth(context, cursor, CD_PAGE);
    const int pages = GetPageCount(context, cursor);
    for (int page = 0; page < pages; ++page) {
        if (SelectPage(context, cursor, page) == 0)
            return;
        const int systems = GetSystemCount(context, cursor);
        for (int system = 0; system < systems; ++system) {
            if (SelectSystem(context, cursor, system) == 0)
                return;
            // A system that does not show the part is passed over and does not end the walk. A
            // negative part is taken as part 0.
            if (score->SelectStaveOfPart(cursor, std::max(part, 0)) < 0)
                continue;
            if (visit(StaveRecords(context, cursor)))
                return;
        }
    }
}

// The value of the last record of the tag before the first barline whose bar
// number exceeds max(bar, 1).
template <typename Value>
int valueAtBar(IScoreHost* score, int cursor, int bar, int part, const char* tag, int none,
               Value&& value)
{
    // The result lives outside the walk, so a value carries on from system to system until another
    // replaces it. For bar 5, a key of 2 at the start and a key of -1 between barlines 5 and 6
    // give -1: barline 6 is the first above the limit and ends the whole walk.
    const int limit = std::max(bar, 1);
    int result = none;
    forEachPartStave(score, cursor, part, [&](const StaveRecords& records) {
        return records.ForEach([&](int, const std::uint8_t* record) {
            if (HasTag(record, tag)) {
                result = value(record);
                return false;
            }
            // The absolute number is compared, so a barline with a negative number ends the search
            // as well.
            return HasTag(record, "barl") && std::abs(barNumberOf(record)) > limit;
        });
    });
    return result;
}

template <typename Value>
int firstValue(IScoreHost* score, int cursor, int part, const char* tag, int none, Value&& value)
{
    // Staves without the tag let the walk go on to the next system; `none` comes back only when no
    // stave visited has it.
    int result = none;
    forEachPartStave(score, cursor, part, [&](const StaveRecords& records) {
        return records.ForEach([&](int, const std::uint8_t* record) {
            if (!HasTag(record, tag))
                return false;
            result = value(record);
            return true;
        });
    });
    return result;
}

} // namespace

// ---- ObjScan ---------------------------------------------------------------------

void ObjScan::Init(IScoreHost* score, int cursor)
{
    m_pScore = score;
    m_nCursor = cursor;
    // -1 stands for nothing passed yet. Scans do not reset these fields, so starting again from
    // offset 0 keeps the old values until new records replace them.
    m_nChord = m_nStem = m_nNote = m_nBar = -1;
}

ScoreContext* ObjScan::context() const
{
    return m_pScore != nullptr ? m_pScore->GetContext() : nullptr;
}

// Keeps the latest chord, stem and note as offsets into the stream, but the latest bar as its
// number. Both "vrte" and "grcn" count as chords here.
void ObjScan::note(const std::uint8_t* stream, int offset)
{
    const std::uint8_t* record = stream + offset;
    if (HasTag(record, "vrte") || HasTag(record, "grcn"))
        m_nChord = offset;
    else if (HasTag(record, "barl"))
        m_nBar = std::abs(barNumberOf(record));
    else if (HasTag(record, "stem"))
        m_nStem = offset;
    else if (HasTag(record, "not~"))
        m_nNote = offset;
}

int ObjScan::scan(int offset, const char* tag, int letters)
{
    ScoreContext* version = context();
    // Without a selected stave there is no stream to search, and the answer is the same -1 as for
    // no match.
    if (GetCursorLevel(version, m_nCursor) < SL_STAVE)
        return -1;
    // The search goes on from the object at `offset`, which lets the callers' loops pass their
    // last hit to get the next one.
    GoToObject(version, m_nCursor, offset);
    return NextObjectOffsetWhere(version, m_nCursor, [&](const std::uint8_t* stream, int at) {
        // Noted before the tag is tested, so the record that matches is noted too.
        note(stream, at);
        return tagMatches(stream + at, tag, letters);
    });
}

int ObjScan::FindNext(int offset, const char* tag)
{
    if (offset == 0)
        FirstObject(context(), m_nCursor);
    return scan(offset, tag, 4);
}

// Only the first three letters count, so tags that differ in the fourth are found alike.
int ObjScan::FindNext3(int offset, const char* tag)
{
    return scan(offset, tag, 3);
}

// The hit has to lie strictly before `offset`. The loop ends only by running past it, so the
// fields set by note() then describe the place where the scan stopped, not the record returned.
int ObjScan::FindLastBefore(int offset, const char* tag)
{
    int found = -1;
    for (int at = FindNext(0, tag); at >= 0 && at < offset; at = FindNext(at, tag))
        found = at;
    return found;
}

// Unlike FindLastBefore this accepts a chord at `offset` itself, and it looks for "vrte" only, not
// for "grcn".
int ObjScan::FindChordBefore(int offset)
{
    int found = -1;
    for (int at = FindNext(0, "vrte"); at >= 0 && at <= offset; at = FindNext(at, "vrte"))
        found = at;
    return found;
}

// The key is the barline's m_nX, compared as 16 bits: a key of 70000 is looked up as 4464.
int ObjScan::FindBar(int key)
{
    for (int at = FindNext(0, "barl"); at >= 0; at = FindNext(at, "barl"))
        if (reinterpret_cast<const BarlineRecord*>(GetObjectStream(context(), m_nCursor) + at)
                ->m_nX == static_cast<std::int16_t>(key))
            return at;
    return -1;
}

// Gives the first barline with that number, whatever its sign in the record; a negative `bar`
// finds nothing.
int ObjScan::FindBarByNumber(int bar)
{
    for (int at = FindNext(0, "barl"); at >= 0; at = FindNext(at, "barl"))
        if (std::abs(barNumberOf(GetObjectStream(context(), m_nCursor) + at)) == bar)
            return at;
    return -1;
}

// Group ids are compared by their low 16 bits, so 0x10005 finds a part with id 5. The three-letter
// search accepts any tag that starts with "tup".
int ObjScan::FindTupletPart(int offset, int id)
{
    for (int at = FindNext3(offset, "tupl"); at >= 0; at = FindNext3(at, "tupl"))
        if ((GetObjectGroupId(GetObjectStream(context(), m_nCursor) + at) & 0xFFFF) ==
            (id & 0xFFFF))
            return at;
    return -1;
}

int ObjScan::FindStemAt(int pageX, int pageY)
{
    const SRect* stave = GetStaveRect(context(), m_nCursor);
    if (stave == nullptr)
        return -1;
    // Boxes are relative to the stave's corner: with the stave's left at 100, page x 130 is tested
    // as 30.
    const int x = pageX - stave->left;
    const int y = pageY - stave->top;
    for (int at = FindNext(0, "stem"); at >= 0; at = FindNext(at, "stem")) {
        const SRect& box =
            reinterpret_cast<const VovObject*>(GetObjectStream(context(), m_nCursor) + at)->m_rcBox;
        // Edges count as inside, and where boxes overlap the first stem in the stream wins.
        if (box.left <= x && x <= box.right && box.top <= y && y <= box.bottom)
            return at;
    }
    return -1;
}

int ObjScan::GetStaveClef()
{
    // Takes the first clef anywhere in the stave, even one that comes after notes.
    const int at = FindNext(0, "clef");
    return at >= 0 ? clefOf(GetObjectStream(context(), m_nCursor) + at) : kNoClef;
}

int ObjScan::GetStaveKeySig()
{
    const int at = FindNext(0, "kysg");
    return at >= 0 ? keyOf(GetObjectStream(context(), m_nCursor) + at) : 0;
}

// Only signatures strictly before `offset` count. The 0 for none found is the same as for a
// signature with count 0.
int ObjScan::GetKeySigBefore(int offset)
{
    const int at = FindLastBefore(offset, "kysg");
    return at >= 0 ? keyOf(GetObjectStream(context(), m_nCursor) + at) : 0;
}

// ---- Lookups over the score part -------------------------------------------------------

int GetKeySigAtBar(IScoreHost* score, int cursor, int bar, int part)
{
    return valueAtBar(score, cursor, bar, part, "kysg", 0, keyOf);
}

int GetClefAtBar(IScoreHost* score, int cursor, int bar, int part)
{
    return valueAtBar(score, cursor, bar, part, "clef", kNoClef, clefOf);
}

int GetFirstKeySig(IScoreHost* score, int cursor, int part)
{
    return firstValue(score, cursor, part, "kysg", 0, keyOf);
}

int GetFirstClef(IScoreHost* score, int cursor, int part)
{
    return firstValue(score, cursor, part, "clef", kNoClef, clefOf);
}

int GetFirstTimeSig(IScoreHost* score, int cursor)
{
    if (score == nullptr)
        return kCommonTime;
    ScoreContext* context = score->GetContext();
    if (GetCursorLevel(context, cursor) < SL_SCOREPART)
        return kCommonTime;
    SavedCursor saved(context, cursor);
    UnselectAtDepth(context, cursor, CD_PAGE);
    // Only the first stave of the first system on the first page is read, whatever the cursor had
    // selected below the score part.
    if (SelectPage(context, cursor, 0) == 0 || SelectSystem(context, cursor, 0) == 0 ||
        SelectStave(context, cursor, 0) == 0)
        return kCommonTime;
    int result = kCommonTime;
    StaveRecords(context, cursor).ForEach([&](int, const std::uint8_t* record) {
        if (HasTag(record, "tmsg")) {
            result = timeOf(record);
            return true;
        }
        // Gives up at the first stem or at a barline not numbered 1, so a later time change is not
        // taken for the opening one.
        return HasTag(record, "stem") || (HasTag(record, "barl") && barNumberOf(record) != 1);
    });
    return result;
}

// ---- Counts -----------------------------------------------------------------------

namespace
{

// Staves of the score part selected in the cursor.
int stavesOfScorePart(ScoreContext* context, int cursor)
{
    // Leaves the cursor on the last system it reached, so the caller has to save and restore it. A
    // page that cannot be selected ends the count with what was found so far; a system that cannot
    // be selected is just left out.
    int count = 0;
    const int pages = GetPageCount(context, cursor);
    for (int page = 0; page < pages; ++page) {
        if (SelectPage(context, cursor, page) == 0)
            break;
        const int systems = GetSystemCount(context, cursor);
        for (int system = 0; system < systems; ++system)
            if (SelectSystem(context, cursor, system) != 0)
                count += std::max(GetStaveCount(context, cursor), 0);
    }
    return count;
}

} // namespace

int CountPartStaves(ScoreContext* context, int cursor, int scorePart)
{
    if (GetScoreCursor(context, cursor) == nullptr)
        return -1;
    SavedCursor saved(context, cursor);
    // A negative `scorePart` means the cursor's own, which has to be read before ResetCursor drops
    // the selection.
    const int part = scorePart >= 0 ? scorePart : GetScorePartIndex(context, cursor);
    ResetCursor(context, cursor);
    if (part < 0 || SelectScorePart(context, cursor, part) == 0)
        return -1;
    return stavesOfScorePart(context, cursor);
}

int CountScoreStaves(ScoreContext* context, int cursor)
{
    int count = 0;
    // The -1 of a part that cannot be counted adds nothing: 12, -1 and 8 give 20.
    for (int part = 0; part < context->m_nScorePartCount; ++part)
        count += std::max(CountPartStaves(context, cursor, part), 0);
    return count;
}

int CountScorePages(ScoreContext* context)
{
    int pages = 0;
    for (int part = 0; part < context->m_nScorePartCount; ++part) {
        const auto* node =
            static_cast<const ScorePart*>(platform::BlockLock(context->m_ahScoreParts[part]));
        // Only a successful lock is paired with an unlock.
        if (node == nullptr)
            continue;
        pages += node->m_nPageCount;
        platform::BlockUnlock(context->m_ahScoreParts[part]);
    }
    return pages;
}

// Takes a page index counted through the whole score and packs the score part into the high 16
// bits and the page within it into the low ones. With parts of 3 and 5 pages, page 4 is page 1 of
// part 1, giving 0x10001. A negative page or one past the end gives -1.
int GetScorePartOfPage(ScoreContext* context, int page)
{
    int first = 0;
    for (int part = 0; part < context->m_nScorePartCount; ++part) {
        const auto* node =
            static_cast<const ScorePart*>(platform::BlockLock(context->m_ahScoreParts[part]));
        if (node == nullptr)
            continue;
        // Copied out because the node is not to be read once its block is unlocked.
        const int pages = node->m_nPageCount;
        platform::BlockUnlock(context->m_ahScoreParts[part]);
        if (page >= first && page < first + pages)
            return part << 16 | (page - first);
        first += pages;
    }
    return -1;
}

// ---- BarPos ---------------------------------------------------------------------

BarPos::BarPos(IScoreHost* score, int cursor) : m_pScore(score), m_nCursor(cursor)
{
    ScoreContext* version = context();
    m_nScorePart = GetScorePartIndex(version, cursor);
    m_nPage = GetPageIndex(version, cursor);
    m_nSystem = GetSystemIndex(version, cursor);
    // Three times -1 keeps the position just taken from the cursor and only fills in m_nBar.
    GetFirstBar(-1, -1, -1);
}

ScoreContext* BarPos::context() const
{
    return m_pScore != nullptr ? m_pScore->GetContext() : nullptr;
}

// Moves the cursor to the stored position, with negative indices raised to 0, and leaves it there.
// The bar returned is the stored one, whether or not the selection succeeded.
int BarPos::Select()
{
    ScoreContext* version = context();
    m_nScorePart = std::max(m_nScorePart, 0);
    m_nPage = std::max(m_nPage, 0);
    m_nSystem = std::max(m_nSystem, 0);
    ResetCursor(version, m_nCursor);
    if (SelectScorePart(version, m_nCursor, m_nScorePart) != 0 &&
        SelectPage(version, m_nCursor, m_nPage) != 0 &&
        SelectSystem(version, m_nCursor, m_nSystem) != 0)
        SelectStave(version, m_nCursor, 0);
    return m_nBar;
}

// Negative arguments keep the stored index. The position is stored before it is tried, so it stays
// changed even when the lookup fails and m_nBar becomes -1.
int BarPos::barOf(int scorePart, int page, int system, bool last)
{
    if (scorePart >= 0)
        m_nScorePart = scorePart;
    if (page >= 0)
        m_nPage = page;
    if (system >= 0)
        m_nSystem = system;
    ScoreContext* version = context();
    if (GetScoreCursor(version, m_nCursor) == nullptr)
        return m_nBar = -1;
    SavedCursor saved(version, m_nCursor);
    ResetCursor(version, m_nCursor);
    m_nBar = -1;
    if (SelectScorePart(version, m_nCursor, m_nScorePart) == 0 ||
        SelectPage(version, m_nCursor, m_nPage) == 0 ||
        SelectSystem(version, m_nCursor, m_nSystem) == 0 ||
        SelectStave(version, m_nCursor, 0) == 0)
        return m_nBar;
    StaveRecords(version, m_nCursor).ForEach([&](int, const std::uint8_t* record) {
        if (!HasTag(record, "barl"))
            return false;
        m_nBar = std::abs(barNumberOf(record));
        // The first bar stops at the first barline; the last bar reads on and lets each barline
        // overwrite the one before.
        return !last;
    });
    return m_nBar;
}

int BarPos::GetFirstBar(int scorePart, int page, int system)
{
    return barOf(scorePart, page, system, false);
}

int BarPos::GetLastBar(int scorePart, int page, int system)
{
    return barOf(scorePart, page, system, true);
}

int BarPos::GetPageLastBar(int scorePart, int page)
{
    ScoreContext* version = context();
    if (scorePart >= 0)
        m_nScorePart = scorePart;
    if (page >= 0)
        m_nPage = page;
    int systems = 0;
    {
        // The inner scope puts the cursor back before GetLastBar saves and moves it again.
        SavedCursor saved(version, m_nCursor);
        ResetCursor(version, m_nCursor);
        if (SelectScorePart(version, m_nCursor, m_nScorePart) != 0 &&
            SelectPage(version, m_nCursor, m_nPage) != 0)
            systems = GetSystemCount(version, m_nCursor);
    }
    // The last system becomes the stored one; with no systems counted, system 0 is tried.
    return GetLastBar(-1, -1, std::max(systems - 1, 0));
}

// Moves the position to the last system of the part's last page and returns the last bar there,
// not the first bar of the part.
int BarPos::SetScorePart(int scorePart)
{
    ScoreContext* version = context();
    m_nScorePart = std::max(scorePart, 0);
    int pages = 0;
    {
        SavedCursor saved(version, m_nCursor);
        ResetCursor(version, m_nCursor);
        if (SelectScorePart(version, m_nCursor, m_nScorePart) != 0)
            pages = GetPageCount(version, m_nCursor);
    }
    return GetPageLastBar(-1, std::max(pages - 1, 0));
}

// Searches forward from the stored position, which the arguments replace where they are not
// negative, and moves the position to the system where the bar is found. When nothing is found,
// m_nBar keeps its value.
int BarPos::FindBar(int bar, int scorePart, int page, int system)
{
    if (scorePart >= 0)
        m_nScorePart = scorePart;
    if (page >= 0)
        m_nPage = page;
    if (system >= 0)
        m_nSystem = system;
    ScoreContext* version = context();
    if (GetScoreCursor(version, m_nCursor) == nullptr)
        return -1;
    SavedCursor saved(version, m_nCursor);
    ResetCursor(version, m_nCursor);
    if (SelectScorePart(version, m_nCursor, m_nScorePart) == 0)
        return -1;
    const int pages = GetPageCount(version, m_nCursor);
    // Only the first page starts at the stored system: from page 1, system 2 of 4, systems 2 and 3
    // are tried, then page 2 from system 0.
    for (int p = m_nPage, s = m_nSystem; p < pages; ++p, s = 0) {
        if (SelectPage(version, m_nCursor, p) == 0)
            return -1;
        const int systems = GetSystemCount(version, m_nCursor);
        for (; s < systems; ++s) {
            if (SelectSystem(version, m_nCursor, s) == 0 ||
                SelectStave(version, m_nCursor, 0) == 0)
                continue;
            int found = -1;
            StaveRecords(version, m_nCursor).ForEach([&](int, const std::uint8_t* record) {
                // Takes the first positive number that is at least `bar`, so when 12 has no
                // barline the search can return 13. Barlines numbered zero or below are passed
                // over.
                if (!HasTag(record, "barl") || barNumberOf(record) <= 0 ||
                    barNumberOf(record) < bar)
                    return false;
                found = barNumberOf(record);
                return true;
            });
            if (found >= 0) {
                m_nPage = p;
                m_nSystem = s;
                m_nBar = found;
                return found;
            }
        }
    }
    return -1;
}
