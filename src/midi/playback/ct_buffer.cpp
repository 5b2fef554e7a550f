/*
 * Keeps a score's tempo points in a vector ordered by measure and offset, and converts between it
 * and the ten-byte records of a memory block. AttachDocument takes the block from the score
 * context and LoadBlock fills the vector, on request adding points derived from the staves;
 * PackPoints writes the user points back. NextPoint finds a measure through a separate index, so
 * IndexMeasures has to run after points are added, removed or moved. Barline changes are bracketed
 * by two RenumberMeasures calls, the first recording the old numbers and the second moving the
 * points.
 */
#include "ct_buffer.h"

#include "midi/playback/tempo_score.h"
#include "midi/playback/tempo_walk.h"
#include "platform/message_box.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stave_block.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

CGrCtBuffer::CGrCtBuffer(ITempoScore* score) : m_pScore(score) {}

CGrCtBuffer::~CGrCtBuffer()
{
    if (m_lpStave != nullptr)
        UnbindStave();
    // The block belongs to the score context: it is forgotten, not freed.
    forgetBlock();
}

// ---- The virtual slots ----------------------------------------------------------

void CGrCtBuffer::AttachBlock(platform::HBLOCK handle, std::uint32_t size)
{
    m_hBuffer = handle;
    m_dwSize = size;
    m_pBuffer = handle != 0 ? static_cast<std::uint8_t*>(platform::BlockLock(handle)) : nullptr;
    // One below the minimum, so the current value starts outside the permitted range.
    m_nCurrent = static_cast<std::int16_t>(m_nMinimum - 1);
}

void CGrCtBuffer::Detach()
{
    m_pCurve.reset();
    forgetBlock();
}

// Drops the handle, pointer and size without unlocking or freeing anything. A caller that means to
// release the block must do so first, as ResizeBlock does for size 0.
void CGrCtBuffer::forgetBlock()
{
    m_hBuffer = 0;
    m_pBuffer = nullptr;
    m_dwSize = 0;
    m_bOwnsBlock = 0;
}

int CGrCtBuffer::Rebuild()
{
    return MakeCurve();
}

bool CGrCtBuffer::ResizeBlock(std::uint32_t bytes)
{
    // A matching size is enough only when a block is held or none is wanted; a nonzero size
    // without a handle goes on to the allocation.
    if (bytes == m_dwSize && (bytes == 0 || m_hBuffer != 0))
        return true;
    if (bytes == 0) {
        if (m_hBuffer != 0)
            platform::BlockFree(m_hBuffer);
        forgetBlock();
        return true;
    }
    if (m_hBuffer != 0) {
        // A locked block cannot move: every lock goes, the one lock comes
        // back on the block as it then is.
        int locks = 0;
        while (platform::BlockUnlock(m_hBuffer))
            ++locks;
        const bool resized = platform::BlockResize(m_hBuffer, bytes);
        // Taken again whether or not the resize worked, because the unlocking above made the old
        // pointer unreliable.
        m_pBuffer = static_cast<std::uint8_t*>(platform::BlockLock(m_hBuffer));
        for (int extra = 1; extra < locks; ++extra)
            platform::BlockLock(m_hBuffer);
        // The recorded size is left at its old value when the resize fails.
        if (!resized)
            return false;
    } else {
        const platform::HBLOCK handle = platform::BlockAlloc(bytes);
        if (handle == 0)
            return false;
        m_hBuffer = handle;
        // Set just for a block allocated here; one borrowed from the score context leaves it at 0.
        m_bOwnsBlock = 1;
        m_pBuffer = static_cast<std::uint8_t*>(platform::BlockLock(handle));
    }
    m_dwSize = bytes;
    return true;
}

void CGrCtBuffer::UpdateCurrentValue(int x)
{
    if (m_bShowValue != 0 && Rebuild() != 0 && m_pCurve) {
        // Positions outside the curve take the value at its nearer end. The default is used below
        // when values are not shown or no curve could be made.
        const double at = std::clamp<double>(x, m_pCurve->m_dXMin, m_pCurve->m_dXMax);
        m_nCurrent = static_cast<std::int16_t>(m_pCurve->ValueAt(at, m_nDefault));
        return;
    }
    m_nCurrent = m_nDefault;
}

// ---- The score and its block ----------------------------------------------------

void CGrCtBuffer::AttachDocument(ITempoScore* score, bool derive)
{
    m_pScore = score;
    if (m_lpStave != nullptr)
        UnbindStave();
    // Points and block go before the early returns, so attaching a null score, or one without a
    // context, leaves an empty buffer.
    ClearPoints();
    forgetBlock();
    m_pContext = nullptr;
    if (score == nullptr)
        return;
    ScoreContext* context = score->Context();
    if (context == nullptr)
        return;
    m_pContext = context;
    // The stored tempo can be negative; its size alone is the default, so -120 gives 120.
    m_nDefault = static_cast<std::int16_t>(std::abs(context->m_nTempo));
    // The lock is taken once and its pointer kept in the context, so a later attach finds it there
    // and does not lock again.
    if (context->m_hControllerData != 0 && context->m_pControllerData == nullptr)
        context->m_pControllerData =
            static_cast<std::uint8_t*>(platform::BlockLock(context->m_hControllerData));
    m_hBuffer = context->m_hControllerData;
    m_pBuffer = context->m_pControllerData;
    m_dwSize = context->m_nControllerLength;
    LoadBlock(derive);
}

std::uint8_t* CGrCtBuffer::GetBlockPointer()
{
    // Locks on first use, for a handle that was taken over without a pointer.
    if (m_pBuffer == nullptr && m_hBuffer != 0)
        m_pBuffer = static_cast<std::uint8_t*>(platform::BlockLock(m_hBuffer));
    if (m_hBuffer == 0)
        OnMissingBlock();
    // The handle is tested again because OnMissingBlock may have attached a block in the meantime.
    return m_hBuffer != 0 ? m_pBuffer : nullptr;
}

void CGrCtBuffer::LoadBlock(bool derive)
{
    ClearPoints();
    // A block shorter than one record counts as empty, and a partial record at the end is ignored:
    // 25 bytes yield two points.
    const std::uint8_t* bytes = m_dwSize >= kControllerPointSize ? GetBlockPointer() : nullptr;
    const std::uint32_t count = bytes != nullptr ? m_dwSize / kControllerPointSize : 0;
    m_aPoints.reserve(count);
    // Stored points are in order: each is searched for from where the
    // previous one went.
    std::size_t from = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        const ControllerPoint point = LoadPoint(bytes + n * kControllerPointSize);
        auto at = std::lower_bound(m_aPoints.begin() + static_cast<std::ptrdiff_t>(from),
                                   m_aPoints.end(), point, PointBefore);
        if (at != m_aPoints.end() && SameTime(*at, point)) {
            *at = point;
        } else if (at == m_aPoints.begin() + static_cast<std::ptrdiff_t>(from) && from > 0 &&
                   PointBefore(point, m_aPoints[from - 1])) {
            // Out of order in the block: placed by a search from the start.
            at = std::lower_bound(m_aPoints.begin(), m_aPoints.end(), point, PointBefore);
            if (at != m_aPoints.end() && SameTime(*at, point))
                *at = point;
            else
                at = m_aPoints.insert(at, point);
        } else {
            at = m_aPoints.insert(at, point);
        }
        // The next search starts at the point just placed, which keeps loading an ordered block
        // cheap.
        from = static_cast<std::size_t>(at - m_aPoints.begin());
    }
    if (derive && m_pContext != nullptr && m_pScore != nullptr) {
        ScoreContext* context = m_pScore->Context();
        constexpr int kDeriveCursor = 0;
        CursorMark saved{};
        // The walk below moves this cursor over the whole score, so its position is saved and put
        // back afterwards.
        SaveCursor(context, kDeriveCursor, saved);
        ResetCursor(context, kDeriveCursor);
        // Each level is walked until its select call returns 0, so no counts of parts, pages,
        // systems or staves are needed.
        for (int part = 0; SelectScorePart(context, kDeriveCursor, part) != 0; ++part)
            for (int page = 0; SelectPage(context, kDeriveCursor, page) != 0; ++page)
                for (int system = 0; SelectSystem(context, kDeriveCursor, system) != 0; ++system)
                    for (int stave = 0; SelectStave(context, kDeriveCursor, stave) != 0; ++stave)
                        BuildFromStave(GetScoreCursor(context, kDeriveCursor)->m_pStave,
                                       kDeriveCursor, true, -1, -1);
        RestoreCursor(context, kDeriveCursor, saved);
    }
    // Done last, once stored and derived points are both in place, since either kind shifts the
    // indexes.
    IndexMeasures();
}

PackResult CGrCtBuffer::PackPoints()
{
    if (m_pScore == nullptr)
        return PackResult::NoScore;
    // Only user points are counted and written; derived ones are made again from the staves. Three
    // user points and two ramp points take 30 bytes.
    const auto count = static_cast<std::size_t>(
        std::count_if(m_aPoints.begin(), m_aPoints.end(),
                      [](const ControllerPoint& p) { return PointKind(p) == 0; }));
    // Refused before the block is touched, so the points stored earlier remain as they were.
    if (count > static_cast<std::size_t>(kMaxStoredPoints)) {
        platform::Message message;
        message.textId = kIdsTooManyTempoPoints;
        message.icon = platform::MsgIcon::Warning;
        message.args = {std::to_string(count), std::to_string(kMaxStoredPoints)};
        platform::ShowMessage(message);
        return PackResult::TooManyPoints;
    }
    // The size must be right before any record is written, since the loop below does no bounds
    // check of its own.
    if (!ResizeBlock(static_cast<std::uint32_t>(count * kControllerPointSize)))
        return PackResult::OutOfMemory;
    std::uint8_t* bytes = GetBlockPointer();
    for (const ControllerPoint& point : m_aPoints) {
        if (PointKind(point) != 0 || bytes == nullptr)
            continue;
        StorePoint(bytes, point);
        bytes += kControllerPointSize;
    }
    return PackResult::Packed;
}

// ---- The points -----------------------------------------------------------------

int CGrCtBuffer::InsertPoint(const ControllerPoint& point, bool adjust)
{
    // Keeps the vector ordered, with one point for a given time: a point already there is
    // overwritten and -1 returned, otherwise the result is the new index.
    const auto at = std::lower_bound(m_aPoints.begin(), m_aPoints.end(), point, PointBefore);
    if (at != m_aPoints.end() && SameTime(*at, point)) {
        *at = point;
        return -1;
    }
    const int index = static_cast<int>(at - m_aPoints.begin());
    // Worked out before the insert, which invalidates the iterator.
    const bool beforeEnd = at != m_aPoints.end();
    m_aPoints.insert(at, point);
    // m_nStaveStart is an index into the points, so one inserted at or before it pushes it up by
    // one. A point added at the very end does not.
    if (adjust && beforeEnd && index <= m_nStaveStart)
        ++m_nStaveStart;
    return index;
}

// The flags stay 0, which makes this a user point; it replaces a derived point at the same time.
// The measure index is not rebuilt here.
int CGrCtBuffer::SetPoint(int measure, std::uint32_t dX, int value)
{
    ControllerPoint point;
    point.nMeasure = static_cast<std::int16_t>(measure);
    point.dX = dX;
    point.nValue = static_cast<std::int16_t>(value);
    return InsertPoint(point, false);
}

int CGrCtBuffer::PurgePoints(int first, int end, bool derivedOnly, int part, bool filterBit)
{
    // The result is the index of the first point at or after `first`, or -1 if there is none.
    // Nothing before it is erased, so it still marks the place after the purge, though it may then
    // equal the size.
    const auto firstAt =
        std::find_if(m_aPoints.begin(), m_aPoints.end(),
                     [first](const ControllerPoint& p) { return p.nMeasure >= first; });
    const int index =
        firstAt == m_aPoints.end() ? -1 : static_cast<int>(firstAt - m_aPoints.begin());
    std::erase_if(m_aPoints, [&](const ControllerPoint& p) {
        // The range is half open: first 4 and end 5 cover measure 4 alone.
        if (p.nMeasure < first || p.nMeasure >= end)
            return false;
        // With derivedOnly, user points stay, and so do derived points whose filter bit differs
        // from `filterBit`.
        if (derivedOnly && (PointKind(p) == 0 || ((p.bFlags & kPointFilterBit) != 0) != filterBit))
            return false;
        // -1 matches any part.
        return part == -1 || PointPart(p) == part;
    });
    return index;
}

int CGrCtBuffer::ValueAt(int measure, std::uint32_t dX) const
{
    ControllerPoint at;
    at.nMeasure = static_cast<std::int16_t>(measure);
    at.dX = dX;
    // Finds the first point after the given time; the one before it is in force. With 120 at
    // measure 1 and 90 at measure 3, measure 2 gives 120 and the start of measure 3 gives 90.
    // Ahead of the first point the default holds.
    const auto after = std::upper_bound(m_aPoints.begin(), m_aPoints.end(), at, PointBefore);
    return after == m_aPoints.begin() ? m_nDefault : std::prev(after)->nValue;
}

// With the at-start flag (the range begins the song), the first call gives
// the tempo at the start: the default when no point stands at measure 1's
// start. Otherwise the scan goes on after `index` (-1: from the range's first
// measure) and gives the next user point, or derived point of `part`.
int CGrCtBuffer::NextPoint(int part, int first, int end, int& index, std::uint32_t& dX, int& value,
                           int& atStart) const
{
    if (m_aPoints.empty())
        return 0;
    if (atStart != 0) {
        const ControllerPoint& head = m_aPoints.front();
        // When the default is given, `index` is left alone, so the scan can still deliver the
        // first point. When the head supplies the value, index 0 marks it as used.
        if (first == 1 && (head.nMeasure > 1 || head.dX != 0)) {
            value = m_nDefault;
        } else {
            value = head.nValue;
            index = 0;
        }
        return 1;
    }
    if (index == -1) {
        // -1 sorts below any real index, so the search lands on the entry of `first` itself if
        // there is one.
        const auto entry =
            std::lower_bound(m_MeasureIndex.begin(), m_MeasureIndex.end(), std::pair{first, -1});
        // One less than the measure's first point, as the loop starts at index + 1. A measure
        // without an entry leaves -1, and the loop then runs from the first point and skips the
        // earlier measures.
        index = entry == m_MeasureIndex.end() || entry->first != first ? -1 : entry->second - 1;
    }
    for (int i = index + 1; i < static_cast<int>(m_aPoints.size()); ++i) {
        const ControllerPoint& point = m_aPoints[i];
        // The points are in order, so nothing further on can lie in the range.
        if (point.nMeasure >= end)
            return 0;
        if (point.nMeasure >= first && (PointKind(point) == 0 || PointPart(point) == part)) {
            dX = point.dX;
            value = point.nValue;
            index = i;
            return 1;
        }
    }
    return 0;
}

int CGrCtBuffer::Normalize(double fraction)
{
    // Written as a negated test so that a NaN fraction is turned away too.
    if (!(fraction > 0.0 && fraction < 1.0) || m_aPoints.empty())
        return 0;
    int lowest = m_nMaximum;
    int highest = m_nMinimum;
    for (const ControllerPoint& point : m_aPoints) {
        lowest = std::min<int>(lowest, point.nValue);
        highest = std::max<int>(highest, point.nValue);
    }
    // Equal values have no spread to narrow.
    if (lowest >= highest)
        return 0;
    const int mid = (lowest + highest) / 2;
    for (ControllerPoint& point : m_aPoints) {
        // Moves the value towards the midpoint by the given fraction: with values from 60 to 120
        // and fraction 0.5 the midpoint is 90, and 60 becomes 75. Times do not change, so the
        // order and the measure index stay valid.
        const int moved = point.nValue + static_cast<int>(fraction * (mid - point.nValue) + 0.5);
        point.nValue = static_cast<std::int16_t>(std::clamp<int>(moved, m_nMinimum, m_nMaximum));
    }
    return 1;
}

// Stores each measure with the index of its first point: points in measures 1, 1 and 3 give (1, 0)
// and (3, 2). This relies on the points being in order.
void CGrCtBuffer::IndexMeasures()
{
    m_MeasureIndex.clear();
    int highest = -1;
    for (int i = 0; i < static_cast<int>(m_aPoints.size()); ++i)
        if (m_aPoints[i].nMeasure > highest) {
            highest = m_aPoints[i].nMeasure;
            m_MeasureIndex.emplace_back(highest, i);
        }
}

// Every point of measure `from` goes to measure `to`, in either direction;
// a point already at its new time is overwritten. Callers move measures in
// an order where no moved measure lands on one still to move.
void CGrCtBuffer::RenumberMeasure(int from, int to)
{
    if (from == to)
        return;
    const auto inMeasure = [from](const ControllerPoint& p) { return p.nMeasure == from; };
    const auto begin = std::find_if(m_aPoints.begin(), m_aPoints.end(), inMeasure);
    if (begin == m_aPoints.end())
        return;
    // The points of one measure are adjacent, so the first that does not match ends the run.
    const auto end = std::find_if_not(begin, m_aPoints.end(), inMeasure);
    // Copied out first, because erasing and inserting both invalidate iterators into the vector.
    std::vector<ControllerPoint> moving(begin, end);
    m_aPoints.erase(begin, end);
    for (ControllerPoint& point : moving) {
        point.nMeasure = static_cast<std::int16_t>(to);
        InsertPoint(point, false);
    }
}

CGrCtBuffer::Renumbering::iterator CGrCtBuffer::renumberingOf(std::uint16_t id)
{
    // A binary search, valid because the recording pass leaves the table sorted by id.
    const auto entry =
        std::ranges::lower_bound(m_Renumbering, id, {}, &Renumbering::value_type::first);
    return entry != m_Renumbering.end() && entry->first == id ? entry : m_Renumbering.end();
}

void CGrCtBuffer::RenumberMeasures(int scorePart, bool record)
{
    if (m_pScore == nullptr)
        return;
    ScoreContext* context = m_pScore->Context();
    if (context == nullptr)
        return;
    if (record) {
        m_Renumbering.clear();
        // Packing after the move writes the held points over the block:
        // they must be the ones the score holds now.
        if (!HoldsCurrentPoints())
            AttachDocument(m_pScore, true);
    }
    // Without a point, held or stored, the numbers move nothing: the walks
    // over every system's first stave, twice for each renumbering of a long
    // score, are left out.
    if (m_aPoints.empty() && m_MeasureIndex.empty() && !HasStoredPoints())
        return;
    // The walk uses the buffer's own cursor and restores it, so its user finds it where it was.
    CursorMark saved{};
    SaveCursor(context, kBufferCursor, saved);
    ResetCursor(context, kBufferCursor);
    if (SelectScorePart(context, kBufferCursor, scorePart) != 0)
        for (int page = 0; SelectPage(context, kBufferCursor, page) != 0; ++page)
            for (int system = 0; SelectSystem(context, kBufferCursor, system) != 0; ++system) {
                if (SelectStave(context, kBufferCursor, 0) == 0)
                    continue;
                std::uint8_t* stave = GetScoreCursor(context, kBufferCursor)->m_pStave;
                const std::uint8_t* stream = StaveStreamOf(stave);
                const int bytes = StaveHeaderOf(stave)->m_nUsed;
                // A record of size 0 ends the walk; stepping by it would never advance.
                for (int at = 0; at < bytes && RecordSizeOf(stream + at) != 0;
                     at += RecordSizeOf(stream + at)) {
                    if (StaveItemOf(stream + at) != StaveItem::Barline)
                        continue;
                    const BarlineRecord& barline = RecordView<BarlineRecord>(stream + at);
                    // Numbers start at 1 here, which leaves 0 free to mean that no new number was
                    // found.
                    if (barline.m_nMeasure <= 0)
                        continue;
                    const auto number = static_cast<std::uint32_t>(barline.m_nMeasure);
                    if (record) {
                        // The old number goes in the upper half and the new one later in the
                        // lower: a barline going from 5 to 7 is first 0x00050000, then 0x00050007.
                        // Barlines whose id was not recorded are passed over in the second walk.
                        m_Renumbering.emplace_back(barline.m_wMidiHandle, number << 16);
                    } else if (const auto entry = renumberingOf(barline.m_wMidiHandle);
                               entry != m_Renumbering.end()) {
                        entry->second = (entry->second & 0xFFFF0000u) | number;
                    }
                }
            }
    RestoreCursor(context, kBufferCursor, saved);
    if (record) {
        // By id; of the barlines sharing an id the last one walked counts.
        std::ranges::stable_sort(m_Renumbering, {}, &Renumbering::value_type::first);
        const auto sameId = [](const auto& a, const auto& b) { return a.first == b.first; };
        // std::unique keeps the first of each run, so the table is reversed to keep the last
        // barline walked, then turned back into rising order for the search.
        std::ranges::reverse(m_Renumbering);
        m_Renumbering.erase(std::unique(m_Renumbering.begin(), m_Renumbering.end(), sameId),
                            m_Renumbering.end());
        std::ranges::reverse(m_Renumbering);
        return;
    }
    // The points of a measure whose barline went go with it; the others move
    // to their new numbers, those moving down in rising order and those
    // moving up in falling order, so that none lands on one still to move.
    bool changed = false;
    std::vector<std::pair<int, int>> down;
    std::vector<std::pair<int, int>> up;
    for (const auto& [id, numbers] : m_Renumbering) {
        const int from = static_cast<int>(numbers >> 16);
        const int to = static_cast<int>(numbers & 0xFFFF);
        if (from == 0 || from == to)
            continue;
        // The second walk did not meet this barline. Purging happens before any move; otherwise,
        // with measure 3 gone and 4 becoming 3, the points just moved to 3 would be erased.
        if (to == 0) {
            const std::size_t before = m_aPoints.size();
            PurgePoints(from, from + 1, false, -1, false);
            changed = changed || m_aPoints.size() != before;
            continue;
        }
        (to < from ? down : up).emplace_back(from, to);
    }
    // After a removal 4 goes to 3 before 5 goes to 4; after an insertion 5 goes to 6 before 4 goes
    // to 5. Either way the target has been vacated first.
    std::sort(down.begin(), down.end());
    std::sort(up.begin(), up.end(), std::greater<>());
    for (const auto* moves : {&down, &up})
        for (const auto& [from, to] : *moves) {
            RenumberMeasure(from, to);
            changed = true;
        }
    // Without a purge or a move the index and the block still match the points.
    if (!changed)
        return;
    IndexMeasures();
    PackPoints();
}

std::string CGrCtBuffer::Dump() const
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "CGrCtTempoBuffer:\n  m_hBuffer = %X\n  m_pBuffer = %" PRIXPTR
                  "\n  m_pScore = %" PRIXPTR "\n  m_lpStave = %" PRIXPTR
                  "\n  m_dwScorePos = %X\n  m_nFirstBarLn = %d    m_nLastBarLn = %d\n",
                  m_hBuffer, reinterpret_cast<std::uintptr_t>(m_pBuffer),
                  reinterpret_cast<std::uintptr_t>(m_pScore),
                  reinterpret_cast<std::uintptr_t>(m_lpStave), m_dwScorePos, m_nFirstBarLn,
                  m_nLastBarLn);
    std::string text = line;
    for (std::size_t i = 0; i < m_aPoints.size(); ++i) {
        const ControllerPoint& point = m_aPoints[i];
        // Each point is formatted into the fixed buffer and appended, so the text can grow with
        // the number of points while a single line stays bounded by snprintf.
        std::snprintf(line, sizeof line, "[%d] nMeasure=%d  dX=%lu  nValue=%d  bFlags=%d\n",
                      static_cast<int>(i), point.nMeasure, static_cast<unsigned long>(point.dX),
                      point.nValue, point.bFlags);
        text += line;
    }
    return text;
}
