/*
 * Keeps the stored boxes of text records in step with their text and style. A record's first line
 * is measured in a font made for the view's device context without a zoom ratio, and the box is
 * rewritten in place. Pending flags in the record say whether the top still holds a baseline and
 * which edge stays fixed; they are cleared once used. A fitting style first has its character
 * width searched for. For the text being edited, the typed text is stored before measuring and the
 * editor's rectangles are updated after it.
 */
#include "text_measure.h"

#include "geometry/staff_metrics.h"
#include "scaled_font.h"
#include "store/formatted_text.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/staff_row.h"
#include "store/text_cursor.h"
#include "store/text_styles.h"
#include "text_width_fit.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"
#include "vovdoc/score_view.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// The box's top still holds the baseline (a new or re-fitted text).
constexpr std::uint16_t kTopIsBaseline = 0x1;
// The box grows upward from its bottom.
constexpr std::uint16_t kGrowsUpward = 0x2;
// A style whose eighth byte is a blank fits its texts to their boxes.
constexpr int kFitMarkByte = 7;

// Measures the text in the font of the description made for the device.
LSize measure(CDC& dc, const LogFont& description, const std::string& text,
              TextMetrics* metrics = nullptr)
{
    // When the font can't be made the size is zero and the caller's metrics are left as they were.
    CFont font;
    if (!font.CreateFontIndirect(description))
        return {};
    const CSelectObject<CFont> selected(dc, &font);
    if (metrics != nullptr)
        dc.GetTextMetrics(*metrics);
    return dc.GetTextExtent(text);
}

// Fits the style's character width to the box and stores it in the style
// when it changed; the font to measure with from then on.
LogFont fitWidth(CScore& score, int cursor, CDC& dc, TextStyle& style, const std::string& text,
                 int boxWidth)
{
    ScoreContext* context = score.GetContext();
    const LogFont plain = MakeScaledFont(style.m_Font, context, cursor, dc, nullptr);
    int start = style.m_Font.m_nWidth;
    // A width of 0 or less gives the search no starting point, so the face's average width is
    // used.
    if (start <= 0) {
        // The face's own width, taken back through the scale of the height.
        TextMetrics metrics;
        measure(dc, plain, text, &metrics);
        // The measured average is in device units and the style's width is in the units of its
        // height. An average of 10 at a device height of 40, for a style height of 20, starts the
        // search at 10 * 20 / 40 = 5.
        const int height = std::abs(plain.lfHeight);
        start = height > 0 ? static_cast<int>(static_cast<long long>(metrics.tmAveCharWidth) *
                                              std::abs(style.m_Font.m_nHeight) / height)
                           : metrics.tmAveCharWidth;
    }
    // Each trial changes a copy of the description, so the style isn't touched until the search
    // has ended.
    const auto widthAt = [&](int width) {
        FontDescription description = style.m_Font;
        description.m_nWidth = width;
        return measure(dc, MakeScaledFont(description, context, cursor, dc, nullptr), text).cx;
    };
    const int width = FitCharacterWidth(start, boxWidth, widthAt);
    if (width != style.m_Font.m_nWidth)
        style.m_Font.m_nWidth = width;
    return MakeScaledFont(style.m_Font, context, cursor, dc, nullptr);
}

} // namespace

int MeasureTextRecord(CScore& score, int cursor, int record)
{
    if (record == -1 || score.Interaction().View() == nullptr)
        return -1;
    const std::unique_ptr<CDC> dc = score.Interaction().View()->GetClientDC();
    if (dc == nullptr)
        return -1;
    CTextCursor text(&score, cursor, record);
    std::uint8_t* object = text.GetObjectOf(ObjTag("text"), static_cast<int>(sizeof(TextRecord)));
    if (object == nullptr)
        return -1;
    CTextEditor& editor = score.Interaction().TextEditor();
    const bool edited = editor.IsEditing() && !editor.m_bLyricMode && editor.m_nObject == record &&
                        editor.m_dwStavePos == score.GetScorePos(cursor);
    // The record takes the typed text first, so the line measured below is the one on screen.
    if (edited)
        text.SetText(editor.m_Text.GetText().c_str());
    TextStyle* style = text.GetTextFont();
    if (style == nullptr)
        return -1;
    // SetText may have moved the stave's bytes.
    object = text.GetObject();
    const char* stored = text.GetText();
    const std::string line = CFormattedText(stored != nullptr ? stored : "").GetLine(0) + " ";

    auto& box = reinterpret_cast<VovObject*>(object)->m_rcBox;
    // Kept before any change, since the redraw area must also cover the old box.
    const LRect before{box.left, box.top, box.right, box.bottom};
    std::uint16_t flags = TextView(object).m_wFlags;
    LogFont font = MakeScaledFont(style->m_Font, score.GetContext(), cursor, *dc, nullptr);
    // Turns the baseline into a real top and bottom: baseline 100, ascent 12 and descent 4 give 88
    // and 104. Clearing the flag matters, as a second pass would take the new top for a baseline
    // and shift the text again.
    if ((flags & kTopIsBaseline) != 0) {
        flags &= static_cast<std::uint16_t>(~kTopIsBaseline);
        TextMetrics metrics;
        measure(*dc, font, line, &metrics);
        const int baseline = box.top;
        box.top = static_cast<std::int16_t>(baseline - metrics.tmAscent);
        box.bottom = static_cast<std::int16_t>(baseline + metrics.tmDescent);
        // Fitting happens on this pass alone and must come before the right edge is rewritten,
        // because it needs the width the box was given.
        if (style->m_szName[kFitMarkByte] == ' ')
            font = fitWidth(score, cursor, *dc, *style, line, box.right - box.left);
    }
    const LSize size = measure(*dc, font, line);
    box.right = static_cast<std::int16_t>(box.left + size.cx + 1);
    if ((flags & kGrowsUpward) != 0) {
        flags &= static_cast<std::uint16_t>(~kGrowsUpward);
        // The bottom stays and the top moves. After the baseline step above, that bottom is the
        // one just computed from the descent.
        box.top = static_cast<std::int16_t>(box.bottom - size.cy - 1);
    } else {
        box.bottom = static_cast<std::int16_t>(box.top + size.cy + 1);
    }
    TextView(object).m_wFlags = flags;

    if (edited) {
        const SPoint origin = score.GetStaveOrigin(cursor);
        LRect now{box.left, box.top, box.right, box.bottom};
        now.Offset(origin.x, origin.y);
        editor.m_rcBox = now;
        // The union of the old and new boxes, so that a text that got shorter is also erased where
        // it used to be.
        LRect redraw{std::min(before.left, static_cast<int>(box.left)),
                     std::min(before.top, static_cast<int>(box.top)),
                     std::max(before.right, static_cast<int>(box.right)),
                     std::max(before.bottom, static_cast<int>(box.bottom))};
        redraw.Offset(origin.x + editor.m_ptOrigin.x, origin.y + editor.m_ptOrigin.y);
        // A tenth more is added below: 4 for an area 40 high.
        redraw.bottom += redraw.Height() / 10;
        editor.m_rcRedraw = redraw;
    }
    return record;
}

// Visits each stave by part, page, system and stave; a level ends when its select call gives 0.
void MeasureAllTexts(CScore& score)
{
    const CCursorGuard kept(&score, kWorkCursor, false);
    score.UnselectToLevel(kWorkCursor, 16);
    for (int part = 0; score.SelectScorePart(kWorkCursor, part) != 0; ++part)
        for (int page = 0; score.SelectPage(kWorkCursor, page) != 0; ++page)
            for (int system = 0; score.SelectSystem(kWorkCursor, system) != 0; ++system)
                for (int stave = 0; score.SelectStave(kWorkCursor, stave) != 0; ++stave) {
                    // A fresh walk for each stave, since the offsets it finds count within that
                    // stave's row.
                    CObjCursor walk(&score, kWorkCursor, -1);
                    for (int at = walk.FindNext(ObjTag("text")); at >= 0;
                         at = walk.FindNext(ObjTag("text")))
                        MeasureTextRecord(score, kWorkCursor, at);
                }
}
