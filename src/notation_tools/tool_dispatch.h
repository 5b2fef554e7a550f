#pragma once
// Tool insertion by edit mode: a click (or a dragged rectangle) in the score
// view with a palette tool goes to the tool's handler by the editor's mode,
// and the view is told which area to redraw. The handlers of clefs, key and
// time signatures and barlines, the stem marks, ties, tuplets, the staff
// symbols, Delete Any and the end of a symbol drag in Edit Shape live here;
// the other tools' handlers are reached through `IToolHandlers` until their
// own entry points are called here.
//
// Handler results are the redraw scope (RedrawScope, redraw_scope.h): 0
// nothing (the handler's edit rolled back), 1 the edited record, 2 its stave,
// 3 its system, 4 the whole view.
// Every handler opens one undoable edit and commits it only when its result
// is not 0. `rect` is in page units of the current score part; cursor 0 is
// already on the stave under the point. A dragged rectangle comes as it was
// dragged: left and top are the press, right and bottom the release, so its
// edges may be out of order; the handlers that read the drag's direction
// (arpeggio, tuplet, slur, hairpin, line symbols) take it from there, the
// others order the edges where they need a box.

#include "platform/rect.h"
#include "platform/service_slot.h"

#include <cstdint>

class CScaleRatio;
class CScore;
class CTextTool;
class IChordDiagramDialogs;
class IRepeatsQuestion;
class IToolServices;

// The handlers, in the order in which the dispatch tests them.
enum class ToolHandler {
    DeleteAny,
    Properties,
    NoteHead,
    Clef,
    Barline,
    Ending,
    RepeatSign,
    Note,
    TimeSignature,
    KeySignature,
    StemMark,
    Accidental,
    Tie,
    TempoWord,
    Tuplet,
    Hairpin,
    Slur,
    Arpeggio,
    Glissando,
    Trill,
    Text,
    Lyric,
    GuitarChord,
    Pedal,
    Mark,
    LineSymbol,
    Dynamics,
    MetronomeMark,
    NoTool,
    // No list takes the tool.
    None,
};

// The handler of `tool` under the edit-mode word: the first test of thirty,
// in order, that holds.
ToolHandler ChooseToolHandler(std::uint32_t modeWord, int tool);

// The tool handlers other parts of the editor provide. Each default answers
// 0 (nothing done), so a click with such a tool changes nothing until the
// handler is installed.
class IToolHandlers
{
public:
    virtual ~IToolHandlers() = default;
    virtual int OnLyricTool(CScore&, int /*tool*/, const LRect&) { return 0; }
};

// Installs the handlers (null: the defaults) and returns the previous ones.
IToolHandlers* SetToolHandlers(IToolHandlers* handlers);
IToolHandlers& ToolHandlers();
platform::CServiceSlot<IToolHandlers*>& ToolHandlersSlot();

// What the view gives besides the tool and the rectangle.
struct ToolViewExtras {
    // The metronome-mark and line-symbol tools' dialogs and notices; without
    // them those tools do nothing.
    IToolServices* pServices = nullptr;
    // The view's text tool and zoom; without a text tool Text does nothing.
    CTextTool* pTextTool = nullptr;
    const CScaleRatio* pRatio = nullptr;
    // The drum-clef refusal (message 144 while its application flag is set,
    // the flag cleared when the user ticks the box). Null: no message.
    void (*pfnDrumClefNotice)() = nullptr;
    // The notice that the tempo controller may need an update after a
    // barline or time edit. Null: no notice.
    void (*pfnTempoNotice)() = nullptr;
    // The "Repeats" question of the ending tools; without it they do
    // nothing.
    IRepeatsQuestion* pRepeats = nullptr;
    // The view's marking key: a trill, hairpin or slur is marked as typed
    // from the keyboard.
    bool bMarkKey = false;
    // Whether the left button is still down when a click without a tool is
    // handled; a press already ended changes nothing.
    bool bButtonDown = true;
    // The chord diagram and chord symbol dialogs of the guitar chord tool;
    // without them it only deletes and moves diagrams.
    IChordDiagramDialogs* pChordDialogs = nullptr;
    // The right mouse button was held for the click: a tie curves the other
    // way.
    bool bRightButton = false;
    // The view lets beams cross barlines (View > Cross-measure Beams > Do
    // Not Break, on by default): groups cut at a barline join again after
    // the click.
    bool bBeamsCrossBarlines = true;
    // The application's run-time mode word, whose note-entry bit a mouse
    // note entry sets while it runs (the inserted note then sounds when the
    // document's tone option is on). Null: nothing sounds.
    std::uint32_t* pRunModes = nullptr;
};

// Runs the tool at `rect` with MIDI refresh held off; then cuts cursor 0's
// stave's beam groups at its barlines (joining them again where beams may
// cross barlines), repairs its beams, refreshes its MIDI, and replaces `rect`
// by the area to redraw (empty: the whole view). Returns 1 when something may
// have changed, 0 when nothing happened.
int ApplyToolAt(CScore& score, int tool, LRect& rect, const ToolViewExtras& extras);
// The handler's result, or -1 for a tool no list takes. The bound MIDI
// document is first brought in step once when it is not.
[[nodiscard]] int DispatchTool(CScore& score, int tool, const LRect& rect,
                               const ToolViewExtras& extras);

int OnClefTool(CScore& score, int tool, int x, int y, const ToolViewExtras& extras);
int OnKeySignatureTool(CScore& score, int tool, int x, int y);
int OnTimeSignatureTool(CScore& score, int tool, int x, int y, const ToolViewExtras& extras);
int OnBarlineTool(CScore& score, int tool, int x, int y, const ToolViewExtras& extras);
int DeleteAnyAt(CScore& score, int x, int y);

// Whether a clef of `code` may be inserted, changed or deleted at `page`
// under `mode`; `drum` becomes 1 for a percussion clef coming in, -1 for one
// going, else 0. A percussion clef lives only near the start of a part's
// first stave: elsewhere the answer is 0, after the notice.
int CheckDrumClef(CScore& score, std::uint32_t mode, int code, SPoint page, int& drum,
                  const ToolViewExtras& extras);

// Ends a drag of a symbol in Edit Shape: the held record's tool runs again
// with its new box. 0 when nothing is held; with `flag` 0 the pending edit
// is committed.
int FinishShapeDrag(CScore& score, int flag, LRect& rect, const ToolViewExtras& extras);

// The tools' column tables: a tool not listed takes column 0.
struct ClefToolValues {
    int nGlyph;
    int nCode;
};
ClefToolValues LookupClefTool(int tool);
struct KeyToolValues {
    int nKind;
    int nCount;
};
KeyToolValues LookupKeySignatureTool(int tool);
struct TimeToolValues {
    int nNumerator;
    int nDenominator;
};
// 16497 takes the editor state's own signature.
TimeToolValues LookupTimeSignatureTool(int tool);
int LookupBarlineTool(int tool);
// The same tables read backwards: the tool of a clef code or barline type
// (the first tool for one not listed), of a time signature (0 for one no
// fixed tool makes).
int ClefToolOfCode(int code);
int BarlineToolOfType(int type);
int TimeSignatureToolOf(int numerator, int denominator);
