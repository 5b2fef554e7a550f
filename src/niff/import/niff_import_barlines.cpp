// The barlines of an imported system: the strokes, repeat dots and endings
// of its first staff summed into one code per barline, placed across every
// stave of the system.

#include "editops/system_barlines.h"
#include "layout/symbol_placement.h"
#include "niff/import/niff_import.h"
#include "niff/niff_bytes.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

namespace
{

// "rept" code of repeat dots; the codes leading and trailing dots add.
constexpr int kRepeatDots = 10;
// Dots take bits 1 and 128, outside the bits 2 to 64 that strokes use, so the sum still tells
// leading dots, strokes and trailing dots apart.
constexpr int kLeadingDots = 1;
constexpr int kTrailingDots = 128;
// "barl" type byte of a thick stroke.
constexpr int kThickStroke = 2;
// "tmsl" type of a measure start.
constexpr int kMeasureStart = 1;
// "altg" bracket shapes and the volta flags each gives.
constexpr std::array<std::pair<int, int>, 3> kBracketFlags = {{{1, 0x01}, {2, 0x10}, {3, 0x11}}};

// Each key is a sum of BarlineStrokeCode values and dot codes: 18 is a thin stroke then a thick
// one (2 + 16), and 139 is two thin strokes with dots on both sides (1 + 2 + 8 + 128).
constexpr std::array<std::pair<int, int>, 17> kBarlineCodes = {{
    {2, 129},
    {4, 130},
    {10, 131},
    {18, 132},
    {12, 133},
    {138, 134},
    {11, 135},
    {140, 136},
    {19, 137},
    {133, 138},
    {139, 139},
    {179, 140},
    {20, 142},
    {148, 143},
    {21, 144},
    {149, 145},
    {42, 146},
}};
constexpr int kSingleBarline = 129;

// The first and last digit 1..9 of an ending's text (1 when none; a last
// below the first counts as the first): the number of endings it names.
int endingCount(const std::string& text)
{
    // Zero means no digit yet. "1-3" gives first 1, last 3 and so 3 endings; "2." gives 1; "3,1"
    // also gives 1, because the last is raised to the first.
    int first = 0;
    int last = 0;
    for (const char c : text)
        if (c >= '1' && c <= '9') {
            if (first == 0)
                first = c - '0';
            last = c - '0';
        }
    if (first == 0)
        first = last = 1;
    return std::max(last, first) - first + 1;
}

} // namespace

// Each stroke position has its own pair of bits, thin 2, 8, 32 and thick 4, 16, 64, so the sum
// keeps the order of the strokes: thin then thick is 18, thick then thin is 12.
int BarlineStrokeCode(int stroke, bool thick)
{
    switch (stroke) {
    case 0:
        return thick ? 4 : 2;
    case 1:
        return thick ? 16 : 8;
    case 2:
        return thick ? 64 : 32;
    default:
        return 0;
    }
}

int MapBarlineCode(int code)
{
    for (const auto& [summed, kind] : kBarlineCodes)
        if (summed == code)
            return kind;
    return kSingleBarline;
}

// Walks the first staff once to gather the marks, centres them if needed, and only then inserts
// them into the score. False is returned only for a time-slice without placement; a system with no
// staff counts as done.
bool CNiffImport::ConvertBarlines(int cursor)
{
    const CNiffImage& image = m_File.Image();
    std::vector<BarlineMark> marks;
    // The x of a measure start counts from the previous measure start, that of another slice from
    // its own measure start. Starts at 0 and 100 followed by a slice at 80 give base 100 and
    // current 180.
    std::int64_t base = 0;
    std::int64_t current = 0;
    // Strokes met since the last slice that is not a measure start. While it is above 0,
    // marks.back() is the barline being built.
    int stroke = 0;
    bool leadingDots = false;
    int voltaFlags = 0;
    int voltaCount = 0;
    bool centre = false;
    bool afterMeasureStart = false;
    if (m_File.SelectStaff(cursor, 0) < 0)
        return true;
    for (NiffChunk c = m_File.NextStaffChunk(cursor, 1); !c.IsNone();
         c = m_File.NextStaffChunk(cursor, 1)) {
        const std::uint32_t id = image.Id(c);
        // The flag survives for one chunk only, so a slice counts as following a measure start
        // only when nothing stands between them.
        const bool wasAfterMeasureStart = afterMeasureStart;
        afterMeasureStart = false;
        if (id == NiffFourCC("tmsl")) {
            int x = 0;
            int y = 0;
            if (!m_File.GetPlacement(cursor, x, y))
                return false;
            if (image.DataByte(c, 0) == kMeasureStart) {
                base += x;
                current = base;
                afterMeasureStart = true;
            } else {
                // A slice that starts no measure closes the barline in progress: strokes, waiting
                // dots and ending start afresh. A measure start resets none of these.
                current = base + x;
                stroke = 0;
                leadingDots = false;
                voltaFlags = voltaCount = 0;
                // An event slice right on its measure start leaves no room for the barline there.
                // One such slice turns centring on for the whole system.
                if (wasAfterMeasureStart && x == 0)
                    centre = true;
            }
        } else if (id == NiffFourCC("rept") && image.DataShort(c, 0) == kRepeatDots) {
            // Dots before the first stroke have no mark yet and wait in leadingDots. Dots after a
            // stroke go straight to the mark: two thin strokes, then dots, sum to 10 + 128 = 138.
            if (stroke == 0)
                leadingDots = true;
            else
                marks.back().nCode += kTrailingDots;
        } else if (id == NiffFourCC("barl")) {
            // The first stroke opens the mark and takes over the dots and ending that came before
            // it. Positions are summed in 64 bits, hence the clamp to int.
            if (stroke == 0)
                marks.push_back({int(std::clamp<std::int64_t>(current, INT_MIN, INT_MAX)),
                                 leadingDots ? kLeadingDots : 0, voltaFlags, voltaCount});
            marks.back().nCode += BarlineStrokeCode(stroke, image.DataByte(c, 0) == kThickStroke);
            ++stroke;
        } else if (id == NiffFourCC("altg")) {
            const int bracket = image.DataByte(c, 0);
            // Flags of several endings at one barline are combined, while the count is that of the
            // latest. A bracket shape outside the table changes nothing.
            for (const auto& [shape, flags] : kBracketFlags)
                if (shape == bracket) {
                    voltaFlags |= flags;
                    voltaCount = endingCount(m_File.GetString(m_File.StringOffsetAt(c, 1)));
                }
            // An ending that follows its strokes must be written into the mark already opened; one
            // that precedes them is copied when the mark is made.
            if (stroke > 0) {
                marks.back().nVoltaFlags = voltaFlags;
                marks.back().nVoltaCount = voltaCount;
            }
        }
    }
    // A single mark needs no centring, since centreBarlines leaves the last mark where it is.
    if (marks.size() > 1 && centre)
        centreBarlines(cursor, marks);

    CScore& score = *m_pScore;
    ScoreContext* context = score.GetContext();
    if (score.SelectStave(0, 0) == 0)
        return true;
    // centreBarlines leaves the cursor on another staff, and the rectangle read below must be that
    // of the first.
    m_File.SelectStaff(cursor, 0);
    SRect stave{};
    score.GetStaveRect(0, stave);
    const NiffRect niffStaff = MappedStaff(m_File.GetStaffRect(cursor));
    for (const BarlineMark& mark : marks) {
        // Keeps the barline on the stave. The inner max holds the upper bound at 0 or more, as
        // std::clamp needs bounds in order.
        const int x = std::clamp(MapStaffPoint(niffStaff, stave, mark.nX, 0).x, 0,
                                 std::max(0, stave.right - 1));
        const int offset =
            InsertBarlineAt(context, SPoint{x, stave.top}, MapBarlineCode(mark.nCode));
        if (offset < 0)
            continue;
        // The ending is attached at the x stored in the inserted record, which is read back rather
        // than assumed equal to the x asked for.
        if (mark.nVoltaFlags != 0) {
            const std::uint8_t* record = GetObjectStream(context, 0) + offset;
            SetBarlineEnding(score, BarlineView(record).m_nX, mark.nVoltaFlags, mark.nVoltaCount);
        }
        PlaceBarline(score, offset);
    }
    return true;
}

// Moves each barline but the last midway between the latest stem or rest before it and the
// earliest next measure start, over all staves of the system. With the last event at 360 and the
// next measure at 400 it lands at 380. Mark m is taken to close measure m.
void CNiffImport::centreBarlines(int cursor, std::vector<BarlineMark>& marks)
{
    const CNiffImage& image = m_File.Image();
    // The extreme values mean that no staff has supplied a position; such a mark keeps the place
    // it had.
    std::vector<std::int64_t> earliest(marks.size(), INT64_MAX);
    std::vector<std::int64_t> latest(marks.size(), INT64_MIN);
    for (int staff = m_File.SelectStaff(cursor, 0); staff >= 0;
         staff = m_File.SelectStaff(cursor, -2)) {
        std::int64_t base = 0;
        std::int64_t current = 0;
        std::int64_t event = INT64_MIN;
        // Index of the measure being walked, -1 before the first measure start. A start first
        // records the end of the measure before it, then advances the index.
        int measure = -1;
        for (NiffChunk c = m_File.NextStaffChunk(cursor, 1); !c.IsNone();
             c = m_File.NextStaffChunk(cursor, 1)) {
            const std::uint32_t id = image.Id(c);
            int x = 0;
            int y = 0;
            // A slice without placement is passed over here, whereas ConvertBarlines gives up on
            // one in the first staff.
            if (id == NiffFourCC("tmsl") && m_File.GetPlacement(cursor, x, y)) {
                if (image.DataByte(c, 0) == kMeasureStart) {
                    base += x;
                    current = base;
                    // The first measure start of a staff ends no measure.
                    if (measure >= 0 && std::size_t(measure) < marks.size()) {
                        earliest[std::size_t(measure)] =
                            std::min(earliest[std::size_t(measure)], base);
                        latest[std::size_t(measure)] =
                            std::max(latest[std::size_t(measure)], event);
                    }
                    ++measure;
                } else {
                    current = base + x;
                }
            } else if (id == NiffFourCC("stem") || id == NiffFourCC("rest")) {
                event = current;
            }
        }
    }
    // The last mark is left out because no following measure start is expected to bound it.
    for (std::size_t m = 0; m + 1 < marks.size(); ++m)
        if (earliest[m] != INT64_MAX && latest[m] != INT64_MIN)
            marks[m].nX =
                int(std::clamp<std::int64_t>((earliest[m] + latest[m]) / 2, INT_MIN, INT_MAX));
}
