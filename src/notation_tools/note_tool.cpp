// The note, rest and glissando tools of the mouse.

#include "notation_tools/note_tool.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editops/chord_lookup.h"
#include "editops/grace_notes.h"
#include "editops/note_changes.h"
#include "editops/note_deletion.h"
#include "editops/note_insertion.h"
#include "editops/tie_states.h"
#include "geometry/glyph_painter.h"
#include "layout/glissando_links.h"
#include "layout/note_column_layout.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "notation_tools/beam_repair.h"
#include "notation_tools/mouse_note_entry.h"
#include "notation_tools/tool_dispatch.h"
#include "notation_tools/tool_edit.h"
#include "notation_tools/tool_services.h"
#include "store/arpeggios.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/stem_cursor.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <array>
#include <optional>

using tool_edit::kScoreEdit;
using tool_edit::kStaveGroupEdit;
using tool_edit::kSystemEdit;

namespace
{

constexpr std::array<std::pair<int, NoteToolRow>, 19> kNoteTools = {{
    {16400, {1, 10}}, {16401, {2, 11}}, {16402, {3, 12}}, {16403, {4, 13}},   {16404, {5, 13}},
    {16405, {6, 13}}, {16406, {7, 13}}, {16407, {8, 13}}, {16408, {9, 13}},   {16422, {1, 43}},
    {16423, {2, 44}}, {16424, {3, 45}}, {16425, {4, 46}}, {16426, {5, 47}},   {16427, {6, 48}},
    {16428, {7, 49}}, {16429, {8, 50}}, {16430, {9, 51}}, {16431, {128, 91}},
}};

// The value code of a multi-measure rest; its low 7 bits carry the count.
constexpr int kMeasureRestValue = 0x80;
constexpr int kMeasureCountMask = 0x7F;
// Staff position of the top line; a stem points down from the middle line up
// (position 132 on a five-line staff; above 131).
constexpr int kTopLine = 136;
constexpr int kStemDownAbove = 131;
// A click may lie at most 11 half-spaces above the top line (A = -11) or
// below the bottom line of five (A = 19).
constexpr int kHighestEntry = -11;
constexpr int kLowestEntry = 19;
// Glyphs whose anchor is not the click: the whole rest hangs from the second
// line, the half rest sits on the middle line.
constexpr int kWholeRestGlyph = 44;
constexpr int kHalfRestGlyph = 45;
// A glissando's reach: the same stave.
constexpr int kReachStave = 256;
// The edit-mode word's Flip Stem option: new notes' stems turn the other way.
constexpr std::uint32_t kModeFlipStem = 0x1;

bool isOn(const CToolTable& tools, int id)
{
    return tools.IsChecked(id) && tools.IsEnabled(id);
}

int roundHalfAway(int numerator, int denominator)
{
    const int half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : (numerator - half) / denominator;
}

struct NoteClick {
    int nTool;
    NoteToolRow row;
    NoteModifiers modifiers;
    NoteEntry entry;
    SPoint page;
    bool bGrace;
    bool bMeasureRest;
};

int graceChordAt(CScore& score, const NoteClick& click)
{
    GraceStem stem;
    stem.m_bValue = click.entry.m_bValue;
    stem.m_bDots = click.entry.m_bDots;
    stem.m_bFlags = click.entry.m_bFlags;
    stem.m_bBeams = click.entry.m_bBeams;
    return InsertGraceNoteAt(score.GetContext(), click.page, stem, click.entry.m_bNote);
}

bool isChordRecord(CScore& score, int offset)
{
    const std::uint8_t* record = StaveBytes(score, 0, offset);
    return record != nullptr && (HasTag(record, "vrte") || HasTag(record, "grcn"));
}

// The anchor y of the new rest or note in stave units.
int anchorY(const CStaffMetrics& metrics, int glyph, int staveY)
{
    const LSize size = CGlyphPainter(&metrics).GlyphSize(glyph);
    if (glyph == kWholeRestGlyph)
        return metrics.m_nSpace;
    if (glyph == kHalfRestGlyph)
        return 2 * metrics.m_nSpace + metrics.m_nUnit - size.cy;
    return staveY - size.cy / 2;
}

int insertNote(CScore& score, const NoteClick& click, int editKind)
{
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const SPoint stave{click.page.x - metrics.m_nOrgX, click.page.y - metrics.m_nOrgY};
    const int code = StaffPositionAt(score.GetContext(), 0, stave);
    const int above = kTopLine - code;
    if (metrics.m_bEntryFlag != 0 &&
        (above < 0 || above > 2 * metrics.m_nLines - 2 || above % 2 != 0))
        return 0;
    if (above < kHighestEntry || above > kLowestEntry)
        return 0;
    const int chord = click.bGrace ? graceChordAt(score, click)
                                   : InsertNoteAt(score.GetContext(), click.page, click.entry);
    if (chord <= 0 || !isChordRecord(score, chord))
        return 0;
    if (click.bMeasureRest)
        return 4;
    ScoreContext* context = score.GetContext();
    const int stem = GetCurrentStem(context, 0);
    if (tool_edit::EditingHiddenSymbols())
        SetObjectHidden(score, 0, stem, 1);
    auto* record = reinterpret_cast<StemRecord*>(StaveBytes(score, 0, stem));
    if (record == nullptr)
        return 0;
    const LSize glyph = CGlyphPainter(&metrics).GlyphSize(click.row.nGlyph);
    const int left = stave.x - glyph.cx / 2;
    const int top = anchorY(metrics, click.row.nGlyph, stave.y);
    SRect& box = record->m_Header.m_rcBox;
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    box = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
           static_cast<std::int16_t>(left + width), static_cast<std::int16_t>(top + height)};
    LayoutNoteColumn(score, chord, kColumnRelayout, 0, 0);
    return editKind == kStaveGroupEdit || editKind == kScoreEdit ? 4 : 3;
}

int changeNote(CScore& score, const NoteClick& click, bool rightButton)
{
    const int buttons = kChangeLeftButton | (rightButton ? kChangeRightButton : 0);
    const int result =
        ChangeStemAt(score.GetContext(), click.page, click.entry, click.bGrace, buttons);
    const int first = static_cast<std::int16_t>(result & 0xFFFF);
    if (result < 0 || first <= 0)
        return 0;
    LayoutNoteColumn(score, first, kColumnRelayout, 0, 0);
    const int second = static_cast<std::int16_t>((result >> 16) & 0xFFFF);
    if (second > 0)
        LayoutNoteColumn(score, second, kColumnRelayout, 0, 0);
    return click.bMeasureRest ? 4 : 3;
}

int deleteNote(CScore& score, const NoteClick& click, int editKind)
{
    ScoreContext* context = score.GetContext();
    bool hadGlissando = false;
    const int stem = FindChordAtPoint(context, 0, click.page);
    if (stem > 0 && RelayoutGlissando(score, 0, stem) != 0)
        hadGlissando = true;
    const int result = DeleteStemAt(context, click.page, click.entry.m_bValue, click.entry.m_bNote,
                                    click.bGrace, hadGlissando);
    if (result < 0)
        return 0;
    if (result > 0)
        LayoutNoteColumn(score, result, kColumnRelayout, 0, 0);
    return editKind == kStaveGroupEdit || editKind == kScoreEdit || click.bMeasureRest ? 4 : 3;
}

// The undo kind of the click: what the change may reach beyond the stave;
// `stepBack` when it reaches back into the stave before it.
int noteEditKind(CScore& score, const NoteClick& click, std::uint32_t mode, bool& stepBack)
{
    ScoreContext* context = score.GetContext();
    int kind = tool_edit::kStaveEdit;
    stepBack = false;
    if (click.bMeasureRest)
        kind = kSystemEdit;
    if (mode == kModeDeleteGroup) {
        const int stem = FindChordAtPoint(context, 0, click.page);
        const std::uint8_t* record = stem > 0 ? StaveBytes(score, 0, stem) : nullptr;
        if (record != nullptr) {
            switch (GetStemTieState(record)) {
            case kTieStartOnly:
                kind = kStaveGroupEdit;
                break;
            // A tie that ends here starts in the part's stave of the system
            // before: the edit reaches back to it.
            case kTieEndOnly:
                kind = kStaveGroupEdit;
                stepBack = true;
                break;
            case kTieBoth:
                kind = kScoreEdit;
                break;
            default:
                if ((reinterpret_cast<const StemRecord*>(record)->m_bArpeggio & 0x80) != 0)
                    kind = std::min(kind, kSystemEdit);
                break;
            }
        }
    } else if (mode == kModeInsert && !click.bGrace) {
        // A note joining a chord whose arpeggio reaches the stave beside
        // changes both staves.
        const int chord = FindChordAtX(context, 0, click.page.x);
        if (chord > 0 && IsChordInCrossStaveArpeggio(&score, 0, chord) != 0)
            kind = std::min(kind, kSystemEdit);
    }
    const int glissando = MinGlissandoScope(score, 0);
    if (glissando > 0 && glissando < kReachStave)
        kind = kScoreEdit;
    return kind;
}

// The undoable edit of a note click. An edit that reaches back is anchored
// at the part's stave of the system before, so that its snapshot holds both
// systems; cursor 0 stays on the clicked stave while the click works.
class CNoteEdit
{
public:
    CNoteEdit(CScore& score, int kind, bool stepBack) : m_Score(score)
    {
        m_Here = score.GetScorePos(0);
        m_bSteppedBack = stepBack && score.StepScorePosBack(m_Here, &m_Back, true, -1) > 0;
        const CAnchor anchor(*this);
        m_Edit.emplace(score, kind);
    }
    ~CNoteEdit()
    {
        if (!m_Edit)
            return;
        const CAnchor anchor(*this);
        m_Edit->End(true);
    }
    CNoteEdit(const CNoteEdit&) = delete;
    CNoteEdit& operator=(const CNoteEdit&) = delete;

    // Puts the score back as it was and forgets the edit.
    void Revert()
    {
        const CAnchor anchor(*this);
        m_Edit->Revert();
        m_Edit.reset();
    }

private:
    // Cursor 0 on the edit's anchor while it lives, back on the click after.
    class CAnchor
    {
    public:
        explicit CAnchor(CNoteEdit& edit) : m_Edit(edit)
        {
            if (m_Edit.m_bSteppedBack)
                m_Edit.m_Score.SelectScorePos(0, m_Edit.m_Back);
        }
        ~CAnchor()
        {
            if (m_Edit.m_bSteppedBack)
                m_Edit.m_Score.SelectScorePos(0, m_Edit.m_Here);
        }
        CAnchor(const CAnchor&) = delete;
        CAnchor& operator=(const CAnchor&) = delete;

    private:
        CNoteEdit& m_Edit;
    };

    CScore& m_Score;
    ScorePos m_Here = 0;
    ScorePos m_Back = 0;
    bool m_bSteppedBack = false;
    // Open from the click until it is recorded or reverted.
    std::optional<CUndoableEdit> m_Edit;
};

} // namespace

NoteToolRow LookupNoteTool(int tool)
{
    for (const auto& [id, row] : kNoteTools) {
        if (id == tool)
            return row;
    }
    return kNoteTools[0].second;
}

NoteModifiers CurrentNoteModifiers()
{
    const CToolTable& tools = TheEditorState().Tools();
    NoteModifiers modifiers;
    modifiers.bBeamsEnabled = tools.IsEnabled(tool_id::kLeftBeam);
    modifiers.bRightBeam = isOn(tools, tool_id::kRightBeam);
    modifiers.bMiddleBeam = isOn(tools, tool_id::kMiddleBeam);
    modifiers.bLeftBeam = tools.IsChecked(tool_id::kLeftBeam);
    modifiers.bGrace = isOn(tools, tool_id::kGraceNote);
    modifiers.bDot = isOn(tools, tool_id::kDot);
    modifiers.bDoubleDot = isOn(tools, tool_id::kDoubleDot);
    return modifiers;
}

NoteStemShape ShapeNoteStem(int tool, std::uint32_t mode, const NoteModifiers& modifiers,
                            int positionCode, bool rightButton, bool flipOption, bool lineOnly)
{
    int beamMask = 0;
    if (modifiers.bBeamsEnabled) {
        if (modifiers.bRightBeam)
            beamMask = 0x0F;
        else if (modifiers.bMiddleBeam)
            beamMask = 0xFF;
        else if (modifiers.bLeftBeam)
            beamMask = mode == kModeChange ? 0xFF : 0xF0;
    }
    NoteStemShape shape;
    if (tool >= tool_id::kNoteHalf && tool <= tool_id::kNote128th) {
        bool down = positionCode > kStemDownAbove;
        down = down != rightButton;
        down = down != flipOption;
        if (lineOnly)
            down = rightButton;
        shape.nFlags = (down ? kStemDown : kStemUp) | (beamMask != 0 ? kStemBeamed : kStemFlagged);
    }
    const int lines = tool - tool_id::kNoteQuarter;
    int mask = beamMask;
    if (beamMask == 0 && (shape.nFlags & kStemFlagged) != 0)
        mask = 0x0F;
    shape.nBeams = ((lines & 0x0F) | (lines << 4)) & mask & 0xFF;
    return shape;
}

int StemDirectionPosition(CScore& score, int pageY)
{
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const int halfSpace = std::max(1, (metrics.m_nHeight + 4) / 8);
    const int bottom = metrics.m_nOrgY + metrics.m_nHeight;
    return 128 + roundHalfAway(bottom - pageY, halfSpace);
}

int OnNoteTool(CScore& score, int tool, const LRect& rect, const ToolViewExtras& extras)
{
    const std::uint32_t mode = tool_edit::ToolMode();
    if (mode != kModeInsert && mode != kModeChange && mode != kModeDeleteGroup)
        return 0;
    NoteClick click{};
    click.nTool = tool;
    click.row = LookupNoteTool(tool);
    click.modifiers = CurrentNoteModifiers();
    click.page = {rect.left, rect.top};
    click.bGrace = click.modifiers.bGrace;
    click.bMeasureRest = click.row.nValue == kMeasureRestValue;
    const int value =
        click.bMeasureRest
            ? kMeasureRestValue | (TheEditorState().Parameters().nMeasureCount & kMeasureCountMask)
            : click.row.nValue;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const NoteStemShape shape = ShapeNoteStem(
        tool, mode, click.modifiers, StemDirectionPosition(score, rect.top), extras.bRightButton,
        (EditModeWord() & kModeFlipStem) != 0, metrics.m_bEntryFlag != 0);
    click.entry.m_bValue = static_cast<std::uint8_t>(value);
    click.entry.m_bDots = click.modifiers.bDot ? 1 : click.modifiers.bDoubleDot ? 2 : 0;
    click.entry.m_bFlags = static_cast<std::uint8_t>(shape.nFlags);
    click.entry.m_bNote = tool <= tool_id::kNote128th;
    click.entry.m_bBeams = static_cast<std::uint8_t>(shape.nBeams);
    click.entry.m_bBeamLink = (shape.nFlags & kStemBeamed) != 0;
    if (click.bMeasureRest && mode == kModeInsert)
        click.entry.m_bDots =
            static_cast<std::uint8_t>(CGlyphPainter(&metrics).GlyphSize(click.row.nGlyph).cx / 2);

    const CMouseNoteEntry entry(score, extras.pRunModes);
    bool stepBack = false;
    const int kind = noteEditKind(score, click, mode, stepBack);
    CNoteEdit edit(score, kind, stepBack);
    int scope = 0;
    switch (mode) {
    case kModeInsert:
        scope = insertNote(score, click, kind);
        break;
    case kModeChange:
        scope = changeNote(score, click, extras.bRightButton);
        break;
    default:
        scope = deleteNote(score, click, kind);
        break;
    }
    RunStaffBeamPasses(score, extras.bBeamsCrossBarlines);
    RepairBeams(score);
    if (scope <= 0) {
        edit.Revert();
        return 0;
    }
    // The tempo and velocity curves follow the edited measure; a tempo curve
    // drawn behind the score may need the user's update.
    score.SetControllerPosition(0);
    if (extras.pServices != nullptr)
        extras.pServices->ShowTempoControllerNotice();
    return scope;
}

int OnGlissandoTool(CScore& score, const LRect& rect)
{
    const std::uint32_t mode = tool_edit::ToolMode();
    ScoreContext* context = score.GetContext();
    const int stem = FindChordAtPoint(context, 0, {rect.left, rect.top});
    if (stem <= 0)
        return 0;
    CStemCursor cursor(&score, 0, stem);
    const std::uint8_t* record = cursor.GetStem();
    if (record == nullptr)
        return 0;
    if (mode == kModeDeleteGroup) {
        // The link and its partner's go inside one edit, as far as the
        // partner lies: the stave, or the whole score across systems.
        const int reach = CStemCursor(&score, 0, stem).HasLinkedPartner();
        if (reach == 0 && StemView(record).m_bGlissando == 0)
            return 0;
        CUndoableEdit edit(score,
                           reach == kReachStave || reach == 0 ? kStaveGroupEdit : kScoreEdit);
        const int removed = cursor.RemoveGlissando(true);
        return removed == kReachStave || removed == 0 ? 2 : 4;
    }
    if (mode != kModeInsert && mode != kModeChange)
        return 0;
    if (StemNoteCount(*reinterpret_cast<const StemRecord*>(record)) != 1)
        return 0;
    CUndoableEdit edit(score, kStaveGroupEdit);
    const int reach = cursor.AddGlissando();
    if (reach == 0) {
        edit.Revert();
        return 0;
    }
    return reach == kReachStave ? 2 : 4;
}
