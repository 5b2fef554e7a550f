// Ctrl+click tool pick-up: the record under the mouse names the palette
// tool that makes such a record.

#include "notation_tools/tool_pickup.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editing/tool_parameters.h"
#include "editing/tool_table.h"
#include "layout/stave_records.h"
#include "notation_tools/tool_dispatch.h"
#include "notation_tools/tool_edit.h"
#include "notation_tools/tuplet_tool.h"
#include "selection/hit_test.h"
#include "store/records/chord_records.h"
#include "store/records/mark_records.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/vov_object.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{

// Key -> tool rows; a key not listed picks the first row's tool.
template <std::size_t N> int lookUp(const std::array<std::pair<int, int>, N>& rows, int key)
{
    for (const auto& [rowKey, tool] : rows) {
        if (rowKey == key)
            return tool;
    }
    return rows[0].second;
}

// Accidentals by code with its two low bits cleared; one shown in
// parentheses picks the tool of the plain one.
constexpr std::array<std::pair<int, int>, 10> kAccidentalTools{{{128, 16416},
                                                                {192, 16417},
                                                                {32, 16418},
                                                                {48, 16419},
                                                                {8, 16420},
                                                                {132, 16416},
                                                                {196, 16417},
                                                                {36, 16418},
                                                                {52, 16419},
                                                                {12, 16420}}};
// Accidental codes above this one are shown.
constexpr int kNoAccidental = 3;

constexpr int kFirstNoteTool = 16400;
constexpr int kFirstRestTool = 16422;
constexpr int kLastDuration = 9;
constexpr int kPedalStyleWithReleases = 16;
constexpr int kFirstSharpsTool = 16482;
constexpr int kFirstFlatsTool = 16489;
constexpr int kSharpsKind = 16;
// A multi-measure rest's value byte: bit 7 and the count in the low 7 bits.
constexpr int kMultiMeasureRest = 0x80;

// The articulation picks of a stem, in the order they are tried: the byte,
// its bits, the tool.
struct ArticulationPick {
    int nByte;
    int nBits;
    int nTool;
};
constexpr std::array<ArticulationPick, 8> kArticulationPicks{{{21, 0xC0, 16434},
                                                              {21, 0x30, 16435},
                                                              {21, 0x0C, 16437},
                                                              {21, 0x03, 16438},
                                                              {22, 0xC0, 16441},
                                                              {23, 0xC0, 16442},
                                                              {25, 0x03, 16439},
                                                              {24, 0x80, 16548}}};

// The main tool: the checks of the enabled tools are cleared first.
void pickMain(int tool)
{
    CEditorState& state = TheEditorState();
    state.ClearToolChecks(false);
    state.SelectTool(tool);
}

// Keeps a value read from the score as the tool's parameter only when the
// tool's dialog would accept it: a damaged file's 0 would otherwise become a
// measure count or a divisor. The tool is picked either way.
void keepParameters(int tool, const ToolParameters& values)
{
    if (FirstBadToolParameter(tool, values) < 0)
        TheEditorState().Parameters() = values;
}

// A modifier goes on top of the main tool.
void pickModifier(int tool)
{
    TheEditorState().SelectTool(tool);
}

// A stem's note or rest tool with its beam, dot and grace modifiers.
void pickStem(CScore& score, int stem, bool grace)
{
    const auto* record = reinterpret_cast<const StemRecord*>(StaveBytes(score, 0, stem));
    const int value = record->m_bValue;
    if (StemNoteCount(*record) == 0 && (value & kMultiMeasureRest) != 0) {
        ToolParameters values = TheEditorState().Parameters();
        values.nMeasureCount = value & kMaxMeasureCount;
        keepParameters(tool_id::kMultiMeasureRest, values);
        pickMain(tool_id::kMultiMeasureRest);
    } else {
        const int code = value >= 1 && value <= kLastDuration ? value : 1;
        pickMain((StemNoteCount(*record) == 0 ? kFirstRestTool : kFirstNoteTool) + code - 1);
    }
    if ((record->m_bShape & kStemBeamed) != 0) {
        const int beams = record->m_bBeams;
        pickModifier(beams < 16                                 ? tool_id::kRightBeam
                     : (beams & 0x0F) != 0 && (beams >> 4) != 0 ? tool_id::kMiddleBeam
                                                                : tool_id::kLeftBeam);
    }
    if ((record->m_bDots & 0x0F) != 0)
        pickModifier(tool_id::kDot);
    if (grace)
        pickModifier(tool_id::kGraceNote);
}

// Whether the chord the stem at `stem` belongs to is a grace chord.
bool ownerIsGrace(CScore& score, int stem)
{
    bool grace = false;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (at >= stem)
            return false;
        if (HasTag(record, "vrte") || HasTag(record, "grcn"))
            grace = HasTag(record, "grcn");
        return true;
    });
    return grace;
}

// The first stem of the chord at `chord`; -1 when none follows it.
int firstStemOf(CScore& score, int chord)
{
    int found = -1;
    bool past = false;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (at == chord) {
            past = true;
        } else if (past) {
            if (HasTag(record, "stem"))
                found = at;
            else if (!HasTag(record, "arpg"))
                return false;
            return found < 0;
        }
        return true;
    });
    return found;
}

// The staff position (136 the top line, a step half a space) of stave y.
int positionOf(int y, int space)
{
    const int half = std::max(space / 2, 1);
    return 136 - (y >= 0 ? (y + half / 2) / half : -((-y + half / 2) / half));
}

// The accidental tool of the head nearest the position among the stem
// group's heads that show one; 0 when none does.
int nearestAccidental(CScore& score, int stem, int position)
{
    int best = 0;
    int bestDistance = 0;
    bool past = false;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (at == stem) {
            past = true;
            return true;
        }
        if (!past)
            return true;
        if (HasTag(record, "vrte") || HasTag(record, "grcn") || HasTag(record, "send"))
            return false;
        if (!HasTag(record, "not~"))
            return true;
        const auto* note = reinterpret_cast<const NoteRecord*>(record);
        if (note->m_bAccidental <= kNoAccidental)
            return true;
        const int distance = std::abs(note->m_bPosition - position);
        if (best == 0 || distance < bestDistance) {
            best = lookUp(kAccidentalTools, note->m_bAccidental & ~0x03);
            bestDistance = distance;
        }
        return true;
    });
    return best;
}

// A chord picks by where the point lies against its first stem's box: its
// dot right of it, an accidental left of it, an articulation above or below.
void pickFromChord(CScore& score, int chord, SPoint stavePoint)
{
    const int stem = firstStemOf(score, chord);
    if (stem < 0)
        return;
    const std::uint8_t* bytes = StaveBytes(score, 0, stem);
    const auto* record = reinterpret_cast<const StemRecord*>(bytes);
    const LRect box = BoxOf(record->m_Header);
    if (stavePoint.x >= box.right) {
        if ((record->m_bDots & 0x0F) != 0)
            pickModifier(tool_id::kDot);
        return;
    }
    if (stavePoint.x < box.left) {
        const int space = StaveMetrics(score, 0).m_nSpace;
        if (const int tool = nearestAccidental(score, stem, positionOf(stavePoint.y, space)))
            pickModifier(tool);
        return;
    }
    if (stavePoint.y >= box.top && stavePoint.y < box.bottom)
        return;
    for (const ArticulationPick& pick : kArticulationPicks) {
        if ((bytes[pick.nByte] & pick.nBits) != 0) {
            pickModifier(pick.nTool);
            return;
        }
    }
}

int kindRowTool(const KindTable& table, const char* tag, int subtype)
{
    int row = table.FindByTag(tag, subtype);
    if (row < 0)
        row = table.FindByTag(tag, -1);
    return row < 0 ? 0 : table.GetRow(row).m_wTool;
}

// The tool of a record that is not a chord or stem; 0 for a kind no tool
// makes.
int toolOfSign(CScore& score, const std::uint8_t* record)
{
    char tag[5] = {};
    std::memcpy(tag, record, 4);
    if (LineSymbolTable.FindByTag(tag, -1) >= 0)
        return kindRowTool(LineSymbolTable, tag,
                           static_cast<std::int16_t>(ExtenderLineView(record).m_wVariant));
    if (HasTag(record, "dyns"))
        return kindRowTool(DynamicsTable, tag, DynamicView(record).m_bMark);
    if (MarkTable.FindByTag(tag, -1) >= 0)
        return kindRowTool(MarkTable, tag, SmallMarkView(record).m_bValue);
    if (HasTag(record, "repe"))
        return kindRowTool(RepeatSignTable, tag, SmallMarkView(record).m_bValue);
    if (HasTag(record, "tieb") || HasTag(record, "tie-"))
        return 16414;
    if (HasTag(record, "tril") || HasTag(record, "tri-"))
        return 16440;
    if (HasTag(record, "slur") || HasTag(record, "slu-"))
        return 16436;
    if (HasTag(record, "arpg"))
        return 16556;
    if (HasTag(record, "temk"))
        return 16528;
    if (HasTag(record, "text"))
        return 16529;
    if (HasTag(record, "dyna") || HasTag(record, "dyn-"))
        return LineView(record).m_bValue == 2 ? tool_id::kDecrescendoHairpin
                                              : tool_id::kCrescendoHairpin;
    if (HasTag(record, "pedd"))
        return PedalLineView(record).m_bStyle == kPedalStyleWithReleases
                   ? tool_id::kPedalWithReleases
                   : tool_id::kPedal;
    if (HasTag(record, "temp"))
        return tool_id::kFirstTempoWord +
               (TempoWordView(record).m_bWord >= 1 && TempoWordView(record).m_bWord <= 8
                    ? TempoWordView(record).m_bWord - 1
                    : 0);
    if (HasTag(record, "clef"))
        return ClefToolOfCode(ClefView(record).m_bClef & 0x7F);
    if (HasTag(record, "kysg")) {
        const auto* key = reinterpret_cast<const KeySignatureRecord*>(record);
        const int count = std::min<int>(key->m_bCount, 7);
        return (key->m_bKind == kSharpsKind ? kFirstSharpsTool : kFirstFlatsTool) + count;
    }
    if (HasTag(record, "tmsg")) {
        if (const int tool = TimeSignatureToolOf(TimeSignatureView(record).m_bNumerator,
                                                 TimeSignatureView(record).m_bDenominator))
            return tool;
        ToolParameters values = TheEditorState().Parameters();
        values.nTimeNumerator = TimeSignatureView(record).m_bNumerator;
        values.nTimeDenominator = TimeSignatureView(record).m_bDenominator;
        keepParameters(tool_id::kFreeTimeSignature, values);
        return tool_id::kFreeTimeSignature;
    }
    if (HasTag(record, "tupl")) {
        if (const int tool =
                TupletToolOfRatio(TupletView(record).m_abRatio[0], TupletView(record).m_abRatio[1]))
            return tool;
        ToolParameters values = TheEditorState().Parameters();
        values.nGroupDivisions = TupletView(record).m_abRatio[0];
        values.nGroupValue = TupletView(record).m_abRatio[1];
        keepParameters(tool_id::kCustomRhythmicGroup, values);
        return tool_id::kCustomRhythmicGroup;
    }
    if (HasTag(record, "barl"))
        return BarlineToolOfType(BarlineView(record).m_bKind);
    if (HasTag(record, "guch")) {
        ChordDiagramRecord chord;
        std::memcpy(&chord, record, sizeof chord);
        score.SetDefaultChord(chord);
        return 16531;
    }
    return 0;
}

} // namespace

int PickToolFromObject(CScore& score, SPoint page)
{
    SPoint stavePoint = page;
    const int offset = HitTestObject(score, 0, stavePoint);
    if (offset < 0)
        return 0;
    const std::uint8_t* record = StaveBytes(score, 0, offset);
    if (HasTag(record, "stem")) {
        pickStem(score, offset, ownerIsGrace(score, offset));
    } else if (HasTag(record, "grcn")) {
        const int stem = firstStemOf(score, offset);
        if (stem < 0)
            return 0;
        pickStem(score, stem, true);
    } else if (HasTag(record, "vrte")) {
        pickFromChord(score, offset, stavePoint);
    } else {
        const int tool = toolOfSign(score, record);
        if (tool == 0)
            return 0;
        pickMain(tool);
    }
    CEditorState& state = TheEditorState();
    state.SetModeBits(tool_edit::kToolModeMask, kModeInsert);
    state.RefreshToolCursor(0);
    return 1;
}
