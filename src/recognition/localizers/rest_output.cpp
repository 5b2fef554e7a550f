// The score output of the rest list: a rest goes in as a headless stem at
// its centre, then takes from the page what the insertion cannot know: the
// dots right of it, a fermata in its columns, and its box, which the chord
// around it takes as well.

#include "recognition/localizers/candidate_lists.h"
#include "recognition/localizers/score_words.h"

#include "editops/note_insertion.h"
#include "platform/vov_document_tables.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/dot_finder.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/mark_columns.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace
{

// A rest is followed by at most three dots.
constexpr int kRestMaxDots = 3;
// The first dot's window: from 0.3 line spacings right of the rest to 1.2,
// its top 0.3 spacings above the rest's; each next window 1.2 spacings wide
// from the last dot's right edge.
constexpr double kDotWindowGap = 0.3;
constexpr double kDotWindowReach = 1.2;
constexpr double kDotWindowRaise = 0.3;
// A rest dot is 0.2 to 0.7 line spacings across.
constexpr double kDotMinSpacings = 0.2;
constexpr double kDotMaxSpacings = 0.7;
// A dot stands alone in a white ring this many line spacings wide. (The
// thick bar of a natural right after a rest, joined to the natural's
// strokes, read as its dot.)
constexpr double kDotClearance = 0.15;
// Rest classes snapped to a staff line: a whole rest hangs from its line by
// its top, a half rest sits on its line by its bottom.
constexpr int kWholeRestClass = 2;
constexpr int kHalfRestClass = 3;
// The fermata bits of a stem's flag byte: present, and placed below.
constexpr std::uint8_t kFermataPresent = 0x2;
constexpr std::uint8_t kFermataBelow = 0x1;
// Which playback amount is the fermata's.
constexpr int kFermataPlayback = 2;

void Unite(std::optional<SRect>& into, const SRect& r)
{
    if (!into) {
        into = r;
        return;
    }
    into->left = std::min(into->left, r.left);
    into->top = std::min(into->top, r.top);
    into->right = std::max(into->right, r.right);
    into->bottom = std::max(into->bottom, r.bottom);
}

void UniteInto(SRect& into, const SRect& r)
{
    std::optional<SRect> box = into;
    Unite(box, r);
    into = *box;
}

SRect Moved(const SRect& r, int dx, int dy)
{
    return {Low16(r.left + dx), Low16(r.top + dy), Low16(r.right + dx), Low16(r.bottom + dy)};
}

// What the page tells of a rest: its dots, its mark and the extra box
// around both, and the shift from the page staff to the score stave.
struct RestReading {
    int dots = -1; // not measured
    int mark = 0;
    std::optional<SRect> extra;
    int shift = 0;
};

// Reads the staff, the fermata and the dots of the rest at `rect`; an
// outcome of the page (a stave without transfer buffers) ends the reading
// where it happened, keeping what was read. The dots end at the ink of
// another rest (`others`): a 32nd rest read its neighbour's hook as a dot.
void ReadRest(const CRecognitionPage& page, const CLocStaveParams& params, const LRect& rect, const SRect& stave,
              const std::vector<LRect>& others, RestReading& reading)
{
    try {
        if (params.m_pStaff == nullptr)
            return;
        StaffBreakpoint lines{};
        lines.x = (rect.left + rect.right) / 2;
        GetStaffLinesAt(lines, *params.m_pStaff);
        const int topLine = lines.y[0];
        const int bottomLine = lines.y[kStaffLineCount - 1];
        reading.shift = (stave.top + stave.bottom - bottomLine - topLine + 1) / 2;
        const int spacing = params.m_pStaff->LineSpacing;

        SRect mark{};
        const int result = TestMarkColumns(page, ToSRect(rect), spacing, rect.right - rect.left, topLine,
                                           bottomLine, mark);
        if (result != 0) {
            reading.mark = result;
            Unite(reading.extra, mark);
        }

        std::int16_t* rows = params.GetTrBuf(kDotRowsTransferBuffer);
        std::int16_t* edges = params.GetTrBuf(kDotEdgesTransferBuffer);
        SRect window{Low16(rect.right + static_cast<int>(kDotWindowGap * spacing)),
                     Low16(rect.top - static_cast<int>(kDotWindowRaise * spacing)),
                     Low16(rect.right + static_cast<int>(kDotWindowReach * spacing)), Low16(rect.bottom)};
        int dots = 0;
        while (dots < kRestMaxDots) {
            SRect dot{};
            const int x = FindDotInRect(page, window, rows, edges, static_cast<int>(kDotMinSpacings * spacing),
                                        static_cast<int>(kDotMaxSpacings * spacing), 0, dot);
            if (x == 0)
                break;
            const int cx = (dot.left + dot.right) / 2;
            const int cy = (dot.top + dot.bottom) / 2;
            if (std::any_of(others.begin(), others.end(), [&](const LRect& r) {
                    return cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom;
                }))
                break;
            if (!DotStandsAlone(page, dot, std::max(1, static_cast<int>(kDotClearance * spacing))))
                break;
            ++dots;
            Unite(reading.extra, dot);
            window.left = Low16(x);
            window.right = Low16(x + static_cast<int>(kDotWindowReach * spacing));
        }
        reading.dots = dots;
    } catch (const CLocExc&) {
    }
}

// The rest's box on the score stave; a whole or half rest is snapped to the
// staff line nearest its hanging or sitting edge when that lies within two
// quarters of the stave height, and widened by a quarter on each side.
SRect RestBox(const LRect& rect, const SRect& stave, int shift, int code)
{
    SRect box = Moved(ToSRect(rect), -stave.left, -stave.top + shift);
    if (code != kWholeRestClass && code != kHalfRestClass)
        return box;
    const int height = stave.bottom - stave.top;
    const int quarter = height / 4;
    if (!(box.top > -quarter && box.bottom < height + quarter))
        return box;
    const int v = code == kWholeRestClass ? box.top : box.bottom;
    int best = std::min(std::abs(v), 2 * quarter);
    int line = 0;
    for (int p = 1; p < kStaffLineCount; ++p)
        if (std::abs(v - p * quarter) < best) {
            best = std::abs(v - p * quarter);
            line = p;
        }
    if (best >= 2 * quarter)
        return box;
    box = Moved(box, 0, line * quarter - v);
    box.left = Low16(box.left - quarter);
    box.right = Low16(box.right + quarter);
    return box;
}

// Whether the measure of the cursor's stave around stave x `x` holds a note
// head: a whole rest fills a measure alone, so one read in a measure whose
// notes were found stands for none (a beam's or a half rest's piece).
bool MeasureHoldsNotes(ScoreContext* context, int cursor, int x)
{
    const StaveHeader* header = GetStaveHeader(context, cursor);
    const std::uint8_t* stream = GetObjectStream(context, cursor);
    if (header == nullptr || stream == nullptr)
        return false;
    bool heads = false; // since the last barline left of x
    for (int offset = 0; offset < header->m_nLastObject;) {
        const std::uint8_t* record = stream + offset;
        const int size = RecordSizeOf(record);
        if (size <= 0)
            break;
        const int type = GetObjectType(record);
        if (type == OT_BARL) {
            if (reinterpret_cast<const VovObject*>(record)->m_rcBox.left >= x)
                return heads;
            heads = false;
        } else if (type == OT_NOTE) {
            heads = true;
        }
        offset += size;
    }
    return heads;
}

} // namespace

int CLocRestList::ProcessItem(int i, ScoreContext* context, int cursor, IScoreHost* /*score*/)
{
    const CLocCodeItem& rest = Get(i);
    const int code = rest.m_nCode & 0xFF;
    const SPoint centre{Low16((rest.m_rc.left + rest.m_rc.right) / 2), Low16((rest.m_rc.top + rest.m_rc.bottom) / 2)};
    // A whole rest, or another reading of the same ink as one (a rest of the
    // stave at its x), goes only into a measure without notes.
    const auto wholeReading = [&] {
        if (code == kWholeRestClass)
            return true;
        for (int k = 0; k < GetCount(); ++k) {
            const CLocCodeItem& other = Get(k);
            if (k != i && other.m_nStave == rest.m_nStave && (other.m_nCode & 0xFF) == kWholeRestClass &&
                other.m_rc.left < rest.m_rc.right && rest.m_rc.left < other.m_rc.right)
                return true;
        }
        return false;
    };
    const SRect* staveBefore = GetStaveRect(context, cursor);
    if (staveBefore != nullptr && wholeReading() &&
        MeasureHoldsNotes(context, cursor, centre.x - staveBefore->left))
        return -1;
    NoteEntry entry;
    entry.m_bValue = static_cast<std::uint8_t>(code);
    entry.m_bNote = false;
    // A rest read at a chord's place is no voice of its own there.
    entry.m_bOtherVoiceOnly = true;
    const int chord = Low16(InsertNoteAt(context, centre, entry));
    if (chord < 0)
        return chord;
    const SRect* stave = GetStaveRect(context, cursor);
    // The insertion leaves its stem as the cursor's current stem.
    const int stemOffset = GetCurrentStem(context, 0);
    std::uint8_t* object = stemOffset > 0 ? GetObjectStream(context, 0) + stemOffset : GetCurrentObject(context, 0);
    if (stave == nullptr || object == nullptr || GetObjectType(object) != OT_STEM)
        return chord;

    RestReading reading;
    const CLocStave* store =
        m_pLocalizer != nullptr ? m_pLocalizer->AllocatedStave(rest.m_nStave) : nullptr;
    const CRecognitionPage* page = m_pLocalizer != nullptr ? m_pLocalizer->Mask().Page() : nullptr;
    if (store != nullptr && page != nullptr) {
        std::vector<LRect> others;
        for (int k = 0; k < GetCount(); ++k)
            if (k != i && Get(k).m_nStave == rest.m_nStave)
                others.push_back(Get(k).m_rc);
        ReadRest(*page, store->m_Params, rest.m_rc, *stave, others, reading);
    }

    StemRecord& stem = StemView(object);
    if ((reading.mark & (kMarkFermataAbove | kMarkFermataBelow)) != 0) {
        stem.m_bFermataBowing |= kFermataPresent;
        if ((reading.mark & (kMarkFermataAbove | kMarkFermataBelow)) != kMarkFermataAbove)
            stem.m_bFermataBowing |= kFermataBelow;
        stem.m_abPlayback[kFermataPlayback] = GetDefaultFermata();
    }
    if (reading.dots >= 0)
        stem.m_bDots = static_cast<std::uint8_t>(reading.dots);
    stem.m_Header.m_rcBox = RestBox(rest.m_rc, *stave, reading.shift, code);

    ChordRecord& record = ChordView(GetObjectStream(context, 0) + chord);
    if ((record.m_bStems & 0x0F) == 1)
        record.m_Header.m_rcBox = stem.m_Header.m_rcBox;
    else
        UniteInto(record.m_Header.m_rcBox, stem.m_Header.m_rcBox);
    if (reading.extra)
        UniteInto(record.m_Header.m_rcBox, Moved(*reading.extra, -stave->left, -stave->top + reading.shift));
    return chord;
}
