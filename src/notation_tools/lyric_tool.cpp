/*
 * Turns a click into a lyric edit in three steps: typing in progress is closed, the point is
 * resolved to a chord and verse, then the editor's mode decides what happens there. Starting to
 * type opens an undo step that stays open until EndTextEdit closes it, while a deletion is
 * bracketed here as a step of its own.
 */
#include "notation_tools/lyric_tool.h"

#include "editing/edit_mode.h"
#include "geometry/staff_metrics.h"
#include "notation_tools/lyric_typing.h"
#include "notation_tools/tool_edit.h"
#include "store/chord_cursor.h"
#include "store/chord_lyrics.h"
#include "store/formatted_text.h"
#include "store/midi_link.h"
#include "store/staff_row.h"
#include "view/lyric_layout.h"
#include "vovdoc/score_object.h"

#include <memory>

using namespace tool_edit;

namespace
{

constexpr int kToolCursor = 0;
constexpr int kLyricToolScope = 3;

struct LyricHit {
    int chord = -1;
    int line = 0;
    LRect box{};
};

bool holds(const LRect& box, SPoint point)
{
    // Right and bottom edges are outside: a box from 10 to 20 holds x = 19 but not x = 20, so two
    // boxes that share an edge never both claim a point.
    return point.x >= box.left && point.x < box.right && point.y >= box.top &&
           point.y < box.bottom;
}

// The verse line box under the point, laid out as the row draws it; else
// the chord whose box holds the point, at verse 0.
LyricHit findLyricAt(CScore& score, SPoint point)
{
    LyricHit hit;
    const std::unique_ptr<CDC> dc = LyricMeasuringDC(score);
    if (dc != nullptr) {
        const CStaffMetrics m = StaffMetricsOf(score.GetContext(), kToolCursor, nullptr);
        for (const int chord : RowChordOffsets(score.GetContext(), kToolCursor)) {
            const char* lyric = CChordCursor(&score, kToolCursor, chord).GetLyric();
            if (lyric == nullptr)
                continue;
            const int lines = CFormattedText(lyric).CountLines();
            for (int line = 0; line < lines; ++line) {
                LRect box{};
                if (LyricSyllableRect(score, kToolCursor, *dc, chord, line, m, box) &&
                    holds(box, point))
                    return {chord, line, box};
            }
        }
    }
    CChordCursor chords(&score, kToolCursor, -1);
    const SPoint stave = chords.PageToStave(point.x, point.y);
    hit.chord = chords.FindAt(stave.x, stave.y);
    return hit;
}

} // namespace

int OnLyricTool(CScore& score, const LRect& rect)
{
    // Must come before the hit test: it stores the typed text in its chord and lays the lyrics out
    // again, and the search below reads stored lyrics.
    EndTextEdit(score);
    const SPoint point{rect.left, rect.top};
    const LyricHit hit = findLyricAt(score, point);
    const std::uint32_t mode = ToolMode();
    if (mode == kModeInsert || mode == kModeChange) {
        if (hit.chord < 0)
            return kLyricToolScope;
        StartLyricTyping(score, hit.chord, hit.line, hit.box);
        return kLyricToolScope;
    }
    if (mode != kModeDeleteGroup || hit.chord < 0)
        return 0;
    CChordCursor chord(&score, kToolCursor, hit.chord);
    // The fallback can hit a chord that has no lyric; leaving here avoids an empty undo step.
    if (chord.GetLyric() == nullptr)
        return 0;
    {
        CUndoableEdit edit(score, kStaveEdit);
        // The verse hit plays no part: the chord loses its lyric in all verses.
        chord.SetLyric(nullptr);
        score.LayoutLyrics(kToolCursor);
    }
    if (IMidiLink* link = GetMidiLink(); link != nullptr)
        link->RefreshMidiMeasure(score.GetContext(), kToolCursor, hit.chord);
    return kLyricToolScope;
}
