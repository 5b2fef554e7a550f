// The score view's keys: the typing of a text or lyric being edited, the
// keyboard table of tools and commands, Shift's change of mode, the marking
// key, the palettes of F2..F9, Escape and the scroll keys; and the right
// click's "System" popup of Properties mode.

#include "view/ui/emf_view.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editing/tool_table.h"
#include "editing/virtual_keys.h"
#include "selection/selection_marks_clear.h"
#include "view/ui/view_edit_seams.h"
#include "view/ui/view_text_services.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QKeyEvent>
#include <QMenu>
#include <array>
#include <cstring>

namespace
{

// Virtual keys the view takes besides those of virtual_keys.h.
constexpr int VK_SHIFT = 0x10;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F9 = 0x78;
constexpr int VK_M = 'M';
// The space bar's accelerator: Play-Pause, from the start in the active
// score window.
constexpr int kSpaceBarCommand = 32922;

// The keys of the keyboard table, in the order of its commands.
constexpr char kTableKeys[] = "123456789ABCDFGHILOPRSTUVXYZ";
constexpr std::array<int, 28> kPlainCommands = {
    16401, 16402, 16403, 16404, 16405, 16406, 16407, 16408, 16400, 32850,
    32895, 32845, 32848, 32880, 32900, 32936, 16456, 61472, 32855, 16510,
    16425, 32837, 16499, 32853, 32849, 32878, 32901, 32879};
// With Shift the rests of the first six keys, with Ctrl the accidentals of
// the first three.
constexpr std::array<int, 6> kShiftCommands = {16423, 16424, 16425, 16426, 16427, 16428};
constexpr std::array<int, 3> kCtrlCommands = {16420, 16418, 16416};

// The palette bars F2..F9 show: control ids from "Rests".
constexpr int kPaletteIdBase = 0x4000;
// Shift's mode: Change with the note sub-mode, under this mask (Edit
// Shape kept).
constexpr std::uint32_t kShiftModeMask = 0x303ff8;
constexpr std::uint32_t kShiftMode = kModeChange | kModeEditShapeKeys;
// The tools chosen under Shift after which its release keeps them.
constexpr int kFirstHairpin = 16504;
constexpr int kLastHairpin = 16505;
constexpr int kFirstShiftRest = 16423;
constexpr int kLastShiftRest = 16428;

unsigned editorModifiers(int modifiers)
{
    unsigned out = 0;
    if ((modifiers & Qt::ShiftModifier) != 0)
        out |= kModShift;
    if ((modifiers & Qt::ControlModifier) != 0)
        out |= kModControl;
    return out;
}

} // namespace

// ---- Qt's events ----------------------------------------------------------------

int CEMFView::VirtualKeyOf(int qtKey, int modifiers)
{
    const bool pad = (modifiers & Qt::KeypadModifier) != 0;
    if (pad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return VK_NUMPAD0 + (qtKey - Qt::Key_0);
    if (pad && qtKey == Qt::Key_Minus)
        return VK_SUBTRACT;
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    // Shifted digits arrive as their symbols on a US layout.
    static constexpr std::array<std::pair<int, int>, 10> kShiftedDigits = {{
        {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
        {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
        {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
    }};
    if ((modifiers & Qt::ShiftModifier) != 0)
        for (const auto& [symbol, digit] : kShiftedDigits)
            if (qtKey == symbol)
                return digit;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

void CEMFView::keyPressEvent(QKeyEvent* event)
{
    const int modifiers = static_cast<int>(event->modifiers());
    const int key = VirtualKeyOf(event->key(), modifiers);
    const bool defaults = key == 0 || OnKeyDown(key, modifiers, event->isAutoRepeat());
    const QString text = event->text();
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F &&
        text[0].unicode() <= 0xFF && (modifiers & Qt::ControlModifier) == 0)
        OnChar(text[0].unicode());
    if (defaults)
        event->ignore();
    else
        event->accept();
}

bool CEMFView::focusNextPrevChild(bool next)
{
    if (textBeingEdited())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CEMFView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const int modifiers = static_cast<int>(event->modifiers());
    const int key = VirtualKeyOf(event->key(), modifiers);
    if (key == 0 || OnKeyUp(key, modifiers))
        event->ignore();
    else
        event->accept();
}

// ---- Typing -----------------------------------------------------------------------------

void CEMFView::repaintTextEditor()
{
    // A lyric's typing may reach every chord of its row: its band is
    // repainted.
    const CTextEditor& editor = Interaction().TextEditor();
    const LRect& box = editor.m_bLyricMode ? editor.m_rcRedraw : editor.m_rcBox;
    repaintAllViews({box.left - kTextRepaintMargin, box.top - kTextRepaintMargin,
                     box.right + kTextRepaintMargin, box.bottom + kTextRepaintMargin},
                    true);
}

bool CEMFView::textKeyDown(int key, int modifiers)
{
    CScore& score = *m_Document.GetScore();
    CTextEditor& text = Interaction().TextEditor();
    const bool lyric = TheEditorState().GetCurrentTool() == tool_id::kLyric;
    if (!lyric && (key == VK_ESCAPE || key == VK_RETURN)) {
        m_pTextServices->EndTextEdit();
        // A text the tool made in Insert mode goes back there when its
        // typing ends.
        if ((Interaction().TextEntryMode() & kModeInsert) != 0) {
            TheEditorState().SetModeBits(kModeMask, kModeInsert);
            TheEditorState().RefreshToolCursor(0);
            Interaction().ForgetTextEntryMode();
        }
        repaintTextEditor();
        return true;
    }
    if (lyric && ViewEditSeams().OnLyricKey(score, key, 0, editorModifiers(modifiers)) != 0) {
        repaintTextEditor();
        return true;
    }
    if (text.OnKeyDown(key, editorModifiers(modifiers)) == 0)
        return true;
    if (lyric)
        ViewEditSeams().UpdateLyricLayout(score, text.m_nObject);
    else
        m_pTextServices->StoreEditedText();
    repaintTextEditor();
    return true;
}

void CEMFView::OnChar(int character)
{
    const int tool = TheEditorState().GetCurrentTool();
    if ((tool != kTextToolId && tool != tool_id::kLyric) || !textBeingEdited())
        return;
    CScore& score = *m_Document.GetScore();
    CTextEditor& text = Interaction().TextEditor();
    if (tool == tool_id::kLyric) {
        if (ViewEditSeams().OnLyricKey(score, character, 1, 0) == 0) {
            if (text.OnChar(character) == 0)
                return;
            ViewEditSeams().UpdateLyricLayout(score, text.m_nObject);
        }
    } else {
        if (text.OnChar(character) == 0)
            return;
        m_pTextServices->StoreEditedText();
    }
    repaintTextEditor();
}

// ---- Key down and up ---------------------------------------------------------------------

bool CEMFView::OnKeyDown(int key, int modifiers, bool repeat)
{
    CEditorState& editor = TheEditorState();
    const int tool = editor.GetCurrentTool();
    if ((tool == kTextToolId || tool == tool_id::kLyric) && textBeingEdited())
        return textKeyDown(key, modifiers);
    const auto post = [this](int command) {
        if (m_Services.onCommand)
            m_Services.onCommand(command);
    };
    switch (key) {
    case VK_SHIFT:
        if ((editor.ModeWord() & kModeEditShapeKeys) == 0) {
            editor.RememberTools();
            editor.ClearToolChecks(true);
            editor.SetModeBits(kShiftModeMask, kShiftMode);
            editor.RefreshToolCursor(0);
        }
        return true;
    case VK_SPACE: post(kSpaceBarCommand); return false;
    case VK_PRIOR: post(ID_PREVIOUS_PAGE); return true;
    case VK_NEXT: post(ID_NEXT_PAGE); return true;
    case VK_HOME: scrollLines(Qt::Vertical, QAbstractSlider::SliderToMinimum); return true;
    case VK_END: scrollLines(Qt::Vertical, QAbstractSlider::SliderToMaximum); return true;
    case VK_UP: scrollLines(Qt::Vertical, QAbstractSlider::SliderSingleStepSub); return true;
    case VK_DOWN: scrollLines(Qt::Vertical, QAbstractSlider::SliderSingleStepAdd); return true;
    case VK_LEFT: scrollLines(Qt::Horizontal, QAbstractSlider::SliderSingleStepSub); return true;
    case VK_RIGHT: scrollLines(Qt::Horizontal, QAbstractSlider::SliderSingleStepAdd); return true;
    case VK_M:
    case VK_SUBTRACT:
        if ((modifiers & Qt::AltModifier) == 0 && !repeat) {
            CollectDirtyRect(*m_Document.GetScore(), m_pPage->m_nCursor, nullptr);
            viewport()->repaint();
            m_bMarkKey = true;
        }
        return true;
    default: break;
    }
    if (key >= VK_F2 && key <= VK_F9) {
        const int id = kPaletteIdBase + 1 + (key - VK_F2);
        if (!editor.Host().IsPaletteVisible(id - kPaletteIdBase))
            editor.TogglePalette(id);
        return true;
    }
    const int digit = key > VK_NUMPAD0 && key <= VK_NUMPAD0 + 9 ? '0' + (key - VK_NUMPAD0) : key;
    const char* found = digit > 0 && digit < 0x80 ? std::strchr(kTableKeys, digit) : nullptr;
    if (found == nullptr || *found == '\0')
        return true;
    const auto position = static_cast<std::size_t>(found - kTableKeys);
    if ((modifiers & Qt::ShiftModifier) != 0) {
        if (position >= kShiftCommands.size())
            return false;
        post(kShiftCommands[position]);
    } else if ((modifiers & Qt::ControlModifier) != 0) {
        if (position >= kCtrlCommands.size())
            return false;
        post(kCtrlCommands[position]);
    } else {
        post(kPlainCommands[position]);
    }
    return true;
}

bool CEMFView::OnKeyUp(int key, int modifiers)
{
    CEditorState& editor = TheEditorState();
    const int tool = editor.GetCurrentTool();
    if (tool == kTextToolId || tool == tool_id::kLyric)
        return true;
    CScore& score = *m_Document.GetScore();
    switch (key) {
    case VK_ESCAPE:
        if (!IsImagePane() && !dragHeld() && !textBeingEdited() && systemHoldsMarks()) {
            LRect area{};
            CollectDirtyRect(score, 0, &area);
            repaintAllViews(area, true);
        }
        break;
    case VK_SHIFT:
        if ((editor.ModeWord() & kModeEditShapeKeys) != 0) {
            if (editor.Tools().FindCheckedInRange(kFirstHairpin, kLastHairpin) > 0 ||
                editor.Tools().FindCheckedInRange(kFirstShiftRest, kLastShiftRest) > 0) {
                editor.SetModeBits(kModeMask, editor.SavedMode());
                editor.RefreshToolCursor(0);
            } else {
                editor.RestoreTools();
            }
        }
        break;
    case VK_M:
    case VK_SUBTRACT:
        if ((modifiers & Qt::AltModifier) == 0)
            m_bMarkKey = false;
        break;
    default: break;
    }
    return true;
}

void CEMFView::scrollLines(Qt::Orientation orientation, int action)
{
    switch (action) {
    case QAbstractSlider::SliderToMinimum: {
        const SPoint pos = m_pPage->Scroll().PixelPos();
        scrollByPixels(0, -pos.y);
        return;
    }
    case QAbstractSlider::SliderToMaximum:
        scrollByPixels(0, m_pPage->Scroll().ScaledSize().cy);
        return;
    default: onScrollAction(orientation, action);
    }
}

// ---- The "System" popup -----------------------------------------------------------------

void CEMFView::runSystemPopup(QPoint client)
{
    QMenu menu(this);
    QMenu* system = menu.addMenu(QStringLiteral("System"));
    struct Item {
        const char* text;
        int id;
    };
    static constexpr std::array<Item, 3> kItems = {{
        {"Insert &Above", ID_SYSTEM_INSERT_ABOVE},
        {"Insert &Below", ID_SYSTEM_INSERT_BELOW},
        {"&Remove", ID_SYSTEM_REMOVE},
    }};
    for (const Item& item : kItems) {
        QAction* action = system->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        action->setEnabled(!m_Services.isCommandEnabled ||
                           m_Services.isCommandEnabled(item.id));
    }
    const QPoint screen = viewport()->mapToGlobal(client);
    int chosen = 0;
    if (m_Services.onPopup) {
        chosen = m_Services.onPopup(*system, screen);
    } else if (QAction* action = system->exec(screen); action != nullptr) {
        chosen = action->data().toInt();
    }
    if (chosen != 0 && m_Services.onCommand)
        m_Services.onCommand(chosen);
}
