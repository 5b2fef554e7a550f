#include "view/ui/emf_view_commands.h"

#include "view/score_renderer.h"
#include "view/ui/emf_view.h"
#include "view/ui/view_edit_seams.h"
#include "view/ui/view_text_services.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace
{

// Which option a command sets.
enum class Field { OptionWord, ChordFlags, MeasureNumbers, PageNumbers, Rehearsal, HintBox };
// How: a value under a mask shown as a radio mark, a bit inverted shown as
// a check mark (or, for chord symbols' Long Minor, checked while clear), or
// Voice Visibility's switch between black and colour by voice.
enum class Kind { Radio, Toggle, ToggleCheckedClear, VoiceVisibility };
// What follows: a repaint, or a new layout.
enum class After { Redraw, Layout };

struct OptionCommand {
    int m_nId;
    Field m_Field;
    Kind m_Kind;
    unsigned m_nMask;
    unsigned m_nValue;
    After m_After = After::Redraw;
};

constexpr OptionCommand kCommands[] = {
    // View > Chord Symbols.
    {210, Field::ChordFlags, Kind::Radio, 0x03, 3},
    {211, Field::ChordFlags, Kind::Radio, 0x03, 1},
    {212, Field::ChordFlags, Kind::Radio, 0x03, 2},
    {213, Field::ChordFlags, Kind::ToggleCheckedClear, 0x10, 0x10},
    // View > Rehearsal Marks: Numbers, Letters.
    {338, Field::Rehearsal, Kind::Radio, 1, 0},
    {339, Field::Rehearsal, Kind::Radio, 1, 1},
    // Options > Measure Numbers: None, Every Staff, Every Measure.
    {32858, Field::MeasureNumbers, Kind::Radio, 0xFF, 0},
    {32860, Field::MeasureNumbers, Kind::Radio, 0xFF, 1},
    {32859, Field::MeasureNumbers, Kind::Radio, 0xFF, 2},
    // View > Page Numbers: which pages, then where.
    {33179, Field::PageNumbers, Kind::Radio, 0x03, 0},
    {33180, Field::PageNumbers, Kind::Radio, 0x03, 1},
    {33181, Field::PageNumbers, Kind::Radio, 0x03, 2},
    {33182, Field::PageNumbers, Kind::Radio, 0x0C, 0x00},
    {33183, Field::PageNumbers, Kind::Radio, 0x0C, 0x04},
    {33184, Field::PageNumbers, Kind::Radio, 0x0C, 0x08},
    // View > Show Part Names.
    {32940, Field::OptionWord, Kind::Radio, kViewPartNamesMask, 0x0},
    {32941, Field::OptionWord, Kind::Radio, kViewPartNamesMask, 0x4},
    {32942, Field::OptionWord, Kind::Radio, kViewPartNamesMask, 0x8},
    {32943, Field::OptionWord, Kind::Radio, kViewPartNamesMask, 0xC},
    // Options > Color Mode: Black, Voice, Color; the toolbar's Voice
    // Visibility.
    {115, Field::OptionWord, Kind::Radio, kViewColourModeMask, kColourBlack},
    {116, Field::OptionWord, Kind::Radio, kViewColourModeMask, kColourByVoice},
    {117, Field::OptionWord, Kind::Radio, kViewColourModeMask, kColourByPart},
    {33189, Field::OptionWord, Kind::VoiceVisibility, kViewColourModeMask, kColourByVoice},
    // View > Show Active Staff; "Draw rectangles"; View > Cross-measure
    // Beams > Do Not Break.
    {32918, Field::OptionWord, Kind::Toggle, kViewShowActiveStaff, kViewShowActiveStaff},
    {32902, Field::OptionWord, Kind::Toggle, kViewDrawRectangles, kViewDrawRectangles},
    {63002, Field::OptionWord, Kind::Toggle, kViewBeamsCrossBarlines, kViewBeamsCrossBarlines,
     After::Layout},
    // View > Hint Box.
    {337, Field::HintBox, Kind::Toggle, 1, 1},
};

const OptionCommand* find(int id)
{
    for (const OptionCommand& command : kCommands)
        if (command.m_nId == id)
            return &command;
    return nullptr;
}

unsigned read(CEMFView& view, Field field)
{
    const ViewDrawOptions& options = view.Staves().m_Options;
    switch (field) {
    case Field::OptionWord:
        return options.m_wOptions;
    case Field::ChordFlags:
        return options.m_bChordFlags;
    case Field::MeasureNumbers:
        return options.m_bMeasureNumbers;
    case Field::PageNumbers:
        return options.m_wPageNumbers;
    case Field::Rehearsal:
        return view.Staves().m_bRehearsalLetters ? 1 : 0;
    case Field::HintBox:
        return view.m_bHintBoxOption ? 1 : 0;
    }
    return 0;
}

void write(CEMFView& view, Field field, unsigned value)
{
    ViewDrawOptions& options = view.Staves().m_Options;
    switch (field) {
    case Field::OptionWord:
        options.m_wOptions = static_cast<std::uint16_t>(value);
        return;
    case Field::ChordFlags:
        options.m_bChordFlags = static_cast<std::uint8_t>(value);
        return;
    case Field::MeasureNumbers:
        options.m_bMeasureNumbers = static_cast<std::uint8_t>(value);
        return;
    case Field::PageNumbers:
        options.m_wPageNumbers = static_cast<std::uint16_t>(value);
        return;
    case Field::Rehearsal:
        view.Staves().m_bRehearsalLetters = value != 0;
        return;
    case Field::HintBox:
        view.m_bHintBoxOption = value != 0;
        return;
    }
}

unsigned changed(const OptionCommand& command, unsigned value)
{
    switch (command.m_Kind) {
    case Kind::Radio:
        return (value & ~command.m_nMask) | command.m_nValue;
    case Kind::Toggle:
    case Kind::ToggleCheckedClear:
        return value ^ command.m_nMask;
    case Kind::VoiceVisibility:
        return (value & ~command.m_nMask) |
               ((value & command.m_nMask) != kColourBlack ? kColourBlack : kColourByVoice);
    }
    return value;
}

} // namespace

std::span<const int> ViewOptionCommandIds()
{
    static const auto ids = [] {
        std::array<int, std::size(kCommands)> all{};
        for (std::size_t n = 0; n < all.size(); ++n)
            all[n] = kCommands[n].m_nId;
        return all;
    }();
    return ids;
}

bool OnViewOptionCommand(CEMFView& view, int id)
{
    const OptionCommand* command = find(id);
    if (command == nullptr)
        return false;
    const unsigned value = changed(*command, read(view, command->m_Field));
    for (CEMFView* pane : {&view, view.m_pOtherPane}) {
        if (pane == nullptr)
            continue;
        write(*pane, command->m_Field, value);
        pane->OnUpdate(command->m_After == After::Layout ? 0 : kHintInvalidateArea);
    }
    return true;
}

ViewCommandState ViewOptionCommandState(CEMFView& view, int id)
{
    ViewCommandState state;
    const OptionCommand* command = find(id);
    if (command == nullptr) {
        state.m_bEnabled = false;
        return state;
    }
    const unsigned value = read(view, command->m_Field);
    switch (command->m_Kind) {
    case Kind::Radio:
        state.m_bRadio = true;
        state.m_nCheck = (value & command->m_nMask) == command->m_nValue ? 1 : 0;
        break;
    case Kind::Toggle:
        state.m_nCheck = (value & command->m_nMask) != 0 ? 1 : 0;
        break;
    case Kind::ToggleCheckedClear:
        state.m_nCheck = (value & command->m_nMask) == 0 ? 1 : 0;
        break;
    case Kind::VoiceVisibility:
        break;
    }
    return state;
}

void OnSelectAll(CEMFView& view, CScore& score)
{
    score.SelectWholeScorePart(view.PageView().m_nCursor, true);
    view.OnUpdate(kHintInvalidateArea);
}

void CEMFView::OnTypedTextChanged()
{
    CScore& score = *m_Document.GetScore();
    const CTextEditor& text = Interaction().TextEditor();
    if (!text.IsEditing())
        return;
    if (text.m_bLyricMode)
        ViewEditSeams().UpdateLyricLayout(score, text.m_nObject);
    else
        m_pTextServices->StoreEditedText();
    repaintTextEditor();
}

void CEMFView::EndTypedText()
{
    // A lyric's typing ends by the lyric tool's own keys.
    const CTextEditor& text = Interaction().TextEditor();
    if (!text.IsEditing() || text.m_bLyricMode)
        return;
    m_pTextServices->EndTextEdit();
    repaintTextEditor();
}
