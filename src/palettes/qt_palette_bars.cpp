/*
 * Stands between the editor state and the Qt palette windows. Requests from the frame are passed
 * to the state, which knows palettes by id, while the host methods here act on the windows by
 * index. A button click goes the other way, through the command sink. The windows have to exist
 * before the state gets this object as its host, and the stored layout is dealt with only after
 * both.
 */
#include "palettes/qt_palette_bars.h"

#include "app/app_flags.h"
#include "app/app_settings.h"
#include "app/main_frame.h"
#include "editing/edit_mode.h"
#include "palettes/palette_contents.h"
#include "palettes/palette_window.h"
#include "palettes/tool_cursor_library.h"
#include "palettes/tool_parameter_dialogs.h"
#include "platform/menu_search.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace
{

constexpr std::uint16_t kRecycleBit = 0x10;
constexpr std::size_t kRehearsalLettersByte = 174;
constexpr int kCantFindMenu = 114;
// Text and Tools opens with its buttons in five rows.
constexpr int kTextAndToolsRows = 5;

bool isNumberMark(int id)
{
    // The test relies on the ten ids being consecutive, as does the one for letters.
    return id >= tool_id::kRehearsal1 && id <= tool_id::kRehearsal10;
}

bool isLetterMark(int id)
{
    return id >= tool_id::kRehearsalA && id <= tool_id::kRehearsalJ;
}

} // namespace

CQtPaletteBars::CQtPaletteBars(CEditorState& state, CToolCursorLibrary& cursors,
                               IToolParameterDialogs& dialogs)
    : m_State(state), m_Cursors(cursors), m_Dialogs(dialogs)
{
}

// The state is detached only if this object is still its host; a host set since then is left in
// place.
CQtPaletteBars::~CQtPaletteBars()
{
    if (&m_State.Host() == this)
        m_State.SetHost(nullptr);
}

// The index is not checked and must be within the array. Callers that may run without windows test
// the result for null.
CPaletteWindow* CQtPaletteBars::Window(int index) const
{
    return m_apWindows[static_cast<std::size_t>(index)];
}

// Each window is a child of the owner, which deletes it. The callbacks hold `this`, so this object
// must still exist whenever a palette can be clicked.
void CQtPaletteBars::CreateWindows(QWidget* owner)
{
    m_pOwner = owner;
    const bool flat = (GetAppFlags() & kAppFlagFlatToolbars) != 0;
    for (int i = 0; i < kPaletteBarCount; ++i) {
        m_apWindows[static_cast<std::size_t>(i)] = new CPaletteWindow(
            owner, i, 2, flat, [this](int id) {
                // The sink is looked up at the click, not when the window is made, so it may be
                // set or replaced later; without one the click does nothing.
                if (m_fnCommand)
                    m_fnCommand(id);
            },
            [this](int palette, const QPoint& global) { showContextMenu(palette, global); });
    }
    // From here the state can call the host methods, so the windows are made first.
    m_State.SetHost(this);
    m_State.UpdateRehearsalButtons(false);
    CPaletteWindow* text = Window(kTextAndToolsPalette);
    const int shown = static_cast<int>(PaletteButtons(kTextAndToolsPalette).size()) - 2 - 10;
    // Rounds up: the table's 31 ids make `shown` 19, and (19 + 4) / 5 gives 4 columns. Plain
    // division would give 3 and run to seven rows.
    text->SetColumns((shown + kTextAndToolsRows - 1) / kTextAndToolsRows);
}

void CQtPaletteBars::Create(QMainWindow& frame)
{
    m_pFrame = &frame;
    // With a frame of another type the sink stays as it was, so one set beforehand is kept.
    if (auto* main = dynamic_cast<CMainFrame*>(&frame))
        SetCommandSink([main](int id) { main->ExecuteCommand(id); });
    CreateWindows(&frame);
    // SaveLayout makes the same two calls in the opposite order and with true.
    m_State.SerializePaletteLayout(false);
    m_State.SavePaletteLayout(false);
}

void CQtPaletteBars::SaveLayout(bool scoreDocsOpen)
{
    // With no score open the first step is skipped, and the state writes out the layout it already
    // holds.
    if (scoreDocsOpen)
        m_State.SavePaletteLayout(true);
    m_State.SerializePaletteLayout(true);
}

void CQtPaletteBars::Toggle(int index)
{
    m_State.TogglePalette(kFirstPaletteId + index);
}

bool CQtPaletteBars::IsVisible(int index)
{
    return IsPaletteVisible(index);
}

void CQtPaletteBars::ShowAll(bool show)
{
    m_State.ShowAllPalettes(show);
}

void CQtPaletteBars::ForgetRemembered()
{
    m_State.ForgetPaletteToReplace();
}

// The area passed in plays no part; the state works out the places itself.
void CQtPaletteBars::ResetPlaces(const QRect& /*workArea*/)
{
    m_State.OffsetPaletteLayout();
    m_State.SavePaletteLayout(false);
}

bool CQtPaletteBars::IsOpenAtStartup()
{
    return (m_State.ModeWord() & kModeOpenPalettes) != 0;
}

void CQtPaletteBars::SetOpenAtStartup(bool on)
{
    m_State.SetModeBits(kModeOpenPalettes, on ? kModeOpenPalettes : 0);
}

// A palette that waits for its owner to come on the screen counts as visible too, because IsShown
// includes it.
bool CQtPaletteBars::IsPaletteVisible(int palette) const
{
    const CPaletteWindow* window = Window(palette);
    return window != nullptr && window->IsShown();
}

void CQtPaletteBars::ShowPalette(int palette, bool show)
{
    if (CPaletteWindow* window = Window(palette))
        window->setVisible(show);
}

LRect CQtPaletteBars::PaletteFrame(int palette) const
{
    const CPaletteWindow* window = Window(palette);
    if (window == nullptr)
        return {};
    const QRect frame = window->frameGeometry();
    // Right and bottom lie one past the last pixel: left 10 and width 50 give 60, where
    // QRect::right() would give 59. The frame is included, as it is in the position that move()
    // takes, so this corner can be passed back to FloatPalette.
    return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void CQtPaletteBars::FloatPalette(int palette, SPoint topLeft)
{
    if (CPaletteWindow* window = Window(palette))
        window->move(topLeft.x, topLeft.y);
}

int CQtPaletteBars::PaletteColumns(int palette) const
{
    const CPaletteWindow* window = Window(palette);
    // Without a window the answer is the column count that CreateWindows starts with.
    return window != nullptr ? window->Columns() : 2;
}

void CQtPaletteBars::SetPaletteColumns(int palette, int columns)
{
    if (CPaletteWindow* window = Window(palette))
        window->SetColumns(columns);
}

LRect CQtPaletteBars::WorkArea() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return IEditorHost::WorkArea();
    const QRect area = screen->availableGeometry();
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// Every window is asked, since an id can be on several palettes; a window without the button
// ignores the call.
void CQtPaletteBars::SetButtonState(int id, bool checked, bool enabled)
{
    for (const auto& window : m_apWindows) {
        if (window != nullptr)
            window->SetButtonState(id, checked, enabled);
    }
}

void CQtPaletteBars::ShowRehearsalLetters(bool letters)
{
    CPaletteWindow* window = Window(kTextAndToolsPalette);
    if (window == nullptr)
        return;
    // ShowButtons calls this twice for an id, so it must give the same answer both times. One of
    // the two sets of marks is shown and the other hidden.
    window->ShowButtons([letters](int id) {
        // The Text tool stays hidden; the Lyric tool has no other way in.
        if (id == 16529)
            return false;
        if (isNumberMark(id))
            return !letters;
        if (isLetterMark(id))
            return letters;
        return true;
    });
}

bool CQtPaletteBars::RehearsalLetters() const
{
    return (g_VovViewBlock.Byte(kRehearsalLettersByte) & 1) != 0;
}

bool CQtPaletteBars::RecyclePalettes() const
{
    return (g_VovViewBlock.Word(0) & kRecycleBit) != 0;
}

bool CQtPaletteBars::ShiftAndCtrlHeld()
{
    // Asks for the keys held at this moment rather than those of the last event handled.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    const bool held = (keys & Qt::ShiftModifier) != 0 && (keys & Qt::ControlModifier) != 0;
    if (held)
        QApplication::beep();
    return held;
}

bool CQtPaletteBars::ShowCursor(int id)
{
    QWidget* target = m_pFrame != nullptr ? m_pFrame->centralWidget() : nullptr;
    const QCursor* cursor = id == cursor_id::kNone ? nullptr : m_Cursors.Find(id);
    if (target != nullptr) {
        if (cursor != nullptr)
            target->setCursor(*cursor);
        else
            target->setCursor(Qt::ArrowCursor);
    }
    // An id with no cursor in the library also gets the arrow; only the false result tells it from
    // kNone. The answer does not depend on there being a frame.
    return id == cursor_id::kNone || cursor != nullptr;
}

void CQtPaletteBars::NudgeMouse()
{
    // Qt shows a widget's new cursor at once; the pointer is never moved.
}

bool CQtPaletteBars::RunToolDialog(int tool, ToolParameters& values)
{
    return m_Dialogs.Run(tool, values, m_pOwner);
}

void CQtPaletteBars::showContextMenu(int palette, const QPoint& global)
{
    // Only the outermost request opens the menu.
    if (m_nMenuDepth > 0)
        return;
    // exec() below runs its own event loop, so another right click can arrive while the menu is
    // open. The guard lowers the depth on every way out, or no later request would get a menu.
    struct DepthGuard {
        int& nDepth;
        explicit DepthGuard(int& depth) : nDepth(depth) { ++nDepth; }
        ~DepthGuard() { --nDepth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
    } guard(m_nMenuDepth);
    QMenu* menu = nullptr;
    if (m_pFrame != nullptr && m_pFrame->menuBar() != nullptr) {
        for (QAction* action : m_pFrame->menuBar()->actions()) {
            // The frame's own menu is used, recognized by holding the first palette's id, so
            // nothing has to be kept in step with a copy.
            menu = platform::FindMenuContaining(action->menu(), kFirstPaletteId);
            if (menu != nullptr)
                break;
        }
    }
    if (menu == nullptr) {
        platform::ShowMessage(kCantFindMenu, 0, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    } else {
        // The palette is noted before exec(), which returns only once the menu has closed and
        // would be too late for the command chosen in it.
        if (RecyclePalettes())
            m_State.SetPaletteToReplace(kFirstPaletteId + palette);
        menu->exec(global);
    }
}
