/*
 * Keeps the mode word, the tool checks and the palette layout in step with what the host shows.
 * Selecting a tool changes the checks first, then derives the enabled modifiers, the buttons, the
 * parameter dialog and the cursor from them. Restoring tools replays remembered ids through that
 * same path. The palette layout lives in packed words: one method exchanges them with the
 * settings, another with the host's bars, so loading the settings alone moves no palette.
 */
#include "editing/editor_state.h"

#include "editing/edit_mode.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <vector>

namespace
{

// Settings "ControlBars\nOpenAtStartup\n1" and "ControlBars\nPalettes\n0".
constexpr int kOpenAtStartupSetting = 269;
constexpr int kPaletteLayoutSetting = 6;

bool isDot(int id)
{
    return id == tool_id::kDot || id == tool_id::kDoubleDot;
}

// Notes and rests 1/1 to 1/128, which a dot may stand beside.
bool isDottable(int id)
{
    return InToolRange(id, tool_id::kNoteWhole, tool_id::kNote128th) ||
           InToolRange(id, tool_id::kRestWhole, tool_id::kRest128th);
}

bool hasToolDialog(int id)
{
    return id == tool_id::kMultiMeasureRest || id == tool_id::kFreeTimeSignature ||
           id == tool_id::kCustomRhythmicGroup;
}

SPoint topLeft(const LRect& rect)
{
    return {rect.left, rect.top};
}

IEditorHost& defaultHost()
{
    static IEditorHost host;
    return host;
}

} // namespace

// Saves insert mode as well, since 0x10 lies within kModeMask; a RestoreTools before any later
// RememberTools then still finds a mode.
CEditorState::CEditorState()
{
    RememberTools();
}

void CEditorState::SetHost(IEditorHost* host)
{
    m_pHost = host;
}

// Falls back to the default host, so callers need no null check.
IEditorHost& CEditorState::Host() const
{
    return m_pHost != nullptr ? *m_pHost : defaultHost();
}

// Bits outside `mask` are set too, as `bits` is not masked. Word 0x10012 with kModeMask and
// kModeChange gives 0x10022: insert goes, the hidden-edit and stem bits stay.
std::uint32_t CEditorState::SetModeBits(std::uint32_t mask, std::uint32_t bits)
{
    m_dwEditMode = (m_dwEditMode & ~mask) | bits;
    return m_dwEditMode;
}

bool CEditorState::IsPlainTool(int id)
{
    return !isDot(id) && id != tool_id::kTie && id != tool_id::kMultipleTie &&
           id != tool_id::kMultiMeasureRest;
}

int CEditorState::SelectTool(int id)
{
    if (!IsToolId(id)) {
        RefreshToolCursor(0);
        return 0;
    }
    const int palette = m_Tools.PaletteOf(id);
    // A dot is selected without bringing up its palette. For other tools, opening one may hide
    // another palette, as TogglePalette decides.
    if (!isDot(id) && !Host().IsPaletteVisible(palette))
        TogglePalette(kFirstPaletteId + palette);
    toggleTool(id);
    // The beams exclude each other. A beam that was just switched off leaves the others alone.
    if (InToolRange(id, tool_id::kRightBeam, tool_id::kLeftBeam) && m_Tools.IsChecked(id)) {
        for (int beam = tool_id::kRightBeam; beam <= tool_id::kLeftBeam; ++beam) {
            if (beam != id)
                m_Tools.SetChecked(beam, false);
        }
    }
    // The order matters: enabling is computed from the new checks, and the buttons show both.
    updateModifierEnabling();
    refreshButtons();
    runToolDialog(id);
    RefreshToolCursor(0);
    // Recorded even when this call has just unchecked the note or rest.
    if (InToolRange(id, tool_id::kNoteDouble, tool_id::kNote128th) ||
        InToolRange(id, tool_id::kRestDouble, tool_id::kRest128th))
        m_nLastNoteTool = id;
    return 1;
}

// Clears the competing selectable tools, then flips `id`; a tool that is not selectable only
// flips. A dot leaves a checked note or rest standing, while choosing a different note drops the
// dot.
void CEditorState::toggleTool(int id)
{
    if (m_Tools.IsSelectable(id)) {
        // Taken before the flip: pressing the note that is already checked turns it off but keeps
        // its dot.
        const bool keepDots = isDottable(id) && m_Tools.IsChecked(id);
        for (int other = kFirstTool; other <= kLastTool; ++other) {
            if (other == id || !m_Tools.IsSelectable(other) || !m_Tools.IsChecked(other))
                continue;
            if (isDot(id) && isDottable(other))
                continue;
            if (isDot(other) && keepDots)
                continue;
            m_Tools.SetChecked(other, false);
        }
    }
    m_Tools.SetChecked(id, !m_Tools.IsChecked(id));
}

// The beams go with an eighth or shorter note; a grace note with an eighth
// to a 1/32 note, or with any beamed note.
void CEditorState::updateModifierEnabling()
{
    const bool shortNote = FindCheckedInRange(tool_id::kNoteEighth, tool_id::kNote128th) != 0;
    const bool beamed = FindCheckedInRange(tool_id::kRightBeam, tool_id::kLeftBeam) != 0;
    for (int beam = tool_id::kRightBeam; beam <= tool_id::kLeftBeam; ++beam)
        m_Tools.SetEnabled(beam, shortNote);
    // With a 1/128 note checked, the grace note is enabled only if a beam is checked as well.
    const bool graceNote =
        beamed ? shortNote : FindCheckedInRange(tool_id::kNoteEighth, tool_id::kNote32nd) != 0;
    m_Tools.SetEnabled(tool_id::kGraceNote, graceNote);
}

// Sends the whole table, because one selection can change the checks and enabling of several
// tools.
void CEditorState::refreshButtons()
{
    IEditorHost& host = Host();
    for (int id = kFirstTool; id <= kLastTool; ++id)
        host.SetButtonState(id, m_Tools.IsChecked(id), m_Tools.IsEnabled(id));
}

void CEditorState::runToolDialog(int id)
{
    if ((m_dwEditMode & kModeRestoringTools) != 0 || !hasToolDialog(id))
        return;
    // The tool has been toggled by now, so the click that switches it off shows no dialog.
    if (!m_Tools.IsSelectable(id) || !m_Tools.IsChecked(id))
        return;
    // The dialog works on a copy, so Cancel leaves the parameters unchanged.
    ToolParameters values = m_Parameters;
    if (Host().RunToolDialog(id, values))
        m_Parameters = values;
}

void CEditorState::RememberTools()
{
    m_nRememberedTool = GetCurrentTool();
    m_nRememberedBeam = FindCheckedInRange(tool_id::kRightBeam, tool_id::kLeftBeam);
    m_nRememberedDot = FindCheckedInRange(tool_id::kDot, tool_id::kDoubleDot);
    m_dwSavedMode = m_dwEditMode & kModeMask;
}

// Replays the remembered tools through SelectTool. The mode comes first because the cursor depends
// on it, and the restoring bit holds back the dialogs meanwhile.
void CEditorState::RestoreTools()
{
    m_dwEditMode = m_dwSavedMode | (m_dwEditMode & ~kModeMask) | kModeRestoringTools;
    // SelectTool toggles, so a check left standing here could be switched off instead of on.
    m_Tools.ClearChecks(true);
    SelectTool(m_nRememberedTool);
    if (m_nRememberedBeam != 0)
        SelectTool(m_nRememberedBeam);
    // Selecting a dot that is already checked would switch it off.
    if (m_nRememberedDot != 0 && FindCheckedInRange(tool_id::kDot, tool_id::kDoubleDot) == 0)
        SelectTool(m_nRememberedDot);
    m_dwEditMode &= ~kModeRestoringTools;
}

void CEditorState::LoadToolCursor(int tool, int pressed)
{
    IEditorHost& host = Host();
    // Cleared before the word is copied to the input, so the choice does not depend on the
    // previous cursor.
    m_dwEditMode &= ~kModeStandardCursor;
    ToolCursorInput input;
    input.dwModeWord = m_dwEditMode;
    input.nTool = tool;
    input.nPressed = pressed;
    input.nBeam = FindCheckedInRange(tool_id::kRightBeam, tool_id::kLeftBeam);
    input.bRehearsalLetters = host.RehearsalLetters();
    const ToolCursorChoice choice = ChooseToolCursor(input);
    m_nCursorId = choice.nId;
    bool standard = choice.bStandard;
    if (!host.ShowCursor(choice.nId)) {
        host.ShowCursor(cursor_id::kNone);
        standard = true;
    }
    if (standard)
        m_dwEditMode |= kModeStandardCursor;
}

void CEditorState::RefreshToolCursor(int pressed)
{
    LoadToolCursor(GetCurrentTool(), pressed);
    Host().NudgeMouse();
}

// Hides a visible palette; otherwise places the hidden one before showing it, either where a
// replaced palette stood or by cascading past the open ones.
void CEditorState::TogglePalette(int id)
{
    const int palette = id - kFirstPaletteId;
    if (palette < 0 || palette >= kPaletteBarCount)
        return;
    IEditorHost& host = Host();
    if (host.IsPaletteVisible(palette)) {
        host.ShowPalette(palette, false);
        return;
    }
    // With no palette named for replacement, the visible one with the highest index is taken.
    if (m_nPaletteToReplace == 0) {
        for (int other = kPaletteBarCount - 1; other >= 0; --other) {
            if (host.IsPaletteVisible(other)) {
                m_nPaletteToReplace = kFirstPaletteId + other;
                break;
            }
        }
    }
    if (host.ShiftAndCtrlHeld())
        m_nPaletteToReplace = 0;
    // A control id becomes an index: 16387 gives 3. With no palette to replace this is negative,
    // hence the test for 0 before it is used.
    const int replaced = m_nPaletteToReplace - kFirstPaletteId;
    if (m_nPaletteToReplace != 0 && replaced != palette && host.RecyclePalettes()) {
        const SPoint place = topLeft(host.PaletteFrame(replaced));
        host.ShowPalette(replaced, false);
        host.FloatPalette(palette, place);
    } else {
        std::vector<SPoint> openFrames;
        for (int other = 0; other < kPaletteBarCount; ++other) {
            if (other != palette && host.IsPaletteVisible(other))
                openFrames.push_back(topLeft(host.PaletteFrame(other)));
        }
        const SPoint own = topLeft(host.PaletteFrame(palette));
        const SPoint place = CascadePlace(own, openFrames);
        if (place.x != own.x || place.y != own.y)
            host.FloatPalette(palette, place);
    }
    host.ShowPalette(palette, true);
    m_nPaletteToReplace = 0;
}

void CEditorState::ShowAllPalettes(bool show)
{
    // Stops before kReservedPalette, whose visibility stays as it is.
    for (int palette = 0; palette < kReservedPalette; ++palette)
        Host().ShowPalette(palette, show);
}

void CEditorState::UpdateRehearsalButtons(bool refit)
{
    IEditorHost& host = Host();
    const bool letters = host.RehearsalLetters();
    host.ShowRehearsalLetters(letters);
    // Moves a checked mark to its counterpart in the set now shown. With letters on, a checked
    // kRehearsal1 is found at offset 0, and kRehearsal1 + kLetterOffset is selected instead.
    const int hiddenOffset = letters ? 0 : tool_id::kLetterOffset;
    const int shownOffset = letters ? tool_id::kLetterOffset : 0;
    const int hidden = FindCheckedInRange(tool_id::kRehearsal1 + hiddenOffset,
                                          tool_id::kRehearsal10 + hiddenOffset);
    if (hidden != 0)
        SelectTool(hidden - hiddenOffset + shownOffset);
    if (!refit)
        return;
    const int palette = m_Tools.PaletteOf(tool_id::kRehearsal1);
    host.SetPaletteColumns(palette, UnpackPalettePlace(m_aLayout[palette]).nColumns);
    if (host.IsPaletteVisible(palette))
        host.FloatPalette(palette, topLeft(host.PaletteFrame(palette)));
}

void CEditorState::OffsetPaletteLayout()
{
    const LRect work = Host().WorkArea();
    m_aLayout = OffsetLayout(DefaultPaletteLayout(), work.left, work.top);
}

void CEditorState::SavePaletteLayout(bool save)
{
    IEditorHost& host = Host();
    for (int palette = 0; palette < kPaletteBarCount; ++palette) {
        PalettePlace place = UnpackPalettePlace(m_aLayout[palette]);
        if (save) {
            const LRect frame = host.PaletteFrame(palette);
            place.x = frame.left;
            place.y = frame.top;
            place.nColumns = host.PaletteColumns(palette);
            place.bVisible = host.IsPaletteVisible(palette);
            m_aLayout[palette] = PackPalettePlace(place);
            continue;
        }
        // The columns are set first because they change the frame's size; the frame is read back
        // afterwards and pulled into the work area if needed.
        host.SetPaletteColumns(palette, place.nColumns);
        host.FloatPalette(palette, {place.x, place.y});
        host.ShowPalette(palette, place.bVisible);
        const LRect frame = host.PaletteFrame(palette);
        const SPoint kept = ClampIntoWorkArea(frame, host.WorkArea());
        if (kept.x != frame.left || kept.y != frame.top)
            host.FloatPalette(palette, kept);
    }
}

void CEditorState::SerializePaletteLayout(bool write)
{
    if (write) {
        platform::WriteSettingInt(kOpenAtStartupSetting,
                                  (m_dwEditMode & kModeOpenPalettes) != 0 ? 1 : 0);
        const auto bytes = PaletteLayoutBytes(m_aLayout);
        platform::WriteSettingBinary(kPaletteLayoutSetting, bytes.data(), bytes.size());
        return;
    }
    const bool open = platform::GetSettingInt(kOpenAtStartupSetting) != 0;
    SetModeBits(kModeOpenPalettes, open ? kModeOpenPalettes : 0);
    OffsetPaletteLayout();
    // Starts from the offset default layout, which stays in force when the stored bytes can't be
    // read.
    auto bytes = PaletteLayoutBytes(m_aLayout);
    if (platform::GetSettingBinary(kPaletteLayoutSetting, bytes.data(), bytes.size()))
        ReadPaletteLayoutBytes(bytes, m_aLayout);
    // Without opening at start-up, the palettes keep their places and columns but are marked
    // hidden.
    if (!open) {
        for (std::uint32_t& word : m_aLayout)
            word &= ~kPaletteVisibleBit;
    }
}

CEditorState& TheEditorState()
{
    static CEditorState state;
    return state;
}
