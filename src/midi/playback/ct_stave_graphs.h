#pragma once
// The two controllers the user sees, each a graph bound to one stave of a
// score document:
// - CGrCtVelocityWnd: one bar per stem group of the stave (the notes on the
//   stems at one x), its height the rounded mean velocity of those notes;
//   redrawing the bars shifts the notes' velocities, as one stave edit.
// - CGrCtTempoWnd: the tempo of the stave's system as a step line, read
//   from the score's tempo buffer; redrawing it writes the drawn points back
//   into the buffer, as one score transaction.
// The controller manager makes, places and destroys them, and paints
// window-less ones into the images it caches.

#include "midi/playback/ct_graph.h"
#include "store/score_tree.h"

#include <cstdint>

class CEMFDoc;
class CEMFView;
class CGrCtTempoBuffer;
class CScoreCore;

// A stave's ScorePos with the view row (score cursor 0..3) in bits 30-31;
// the windows of one stave in two rows agree in bits 0-28.
using ControllerKey = std::uint32_t;
inline constexpr ControllerKey kKeyStaveBits = 0x1FFFFFFF;

inline constexpr int kVelocityMinimum = 0;
inline constexpr int kVelocityMaximum = 127;

// What the windows and the manager share of the graphs bound to a stave.
class CGrCtStaveGraph : public CGrCtGraph
{
public:
    // `view` and `document` are null for a graph painted off screen.
    CGrCtStaveGraph(CEMFView* view, CEMFDoc* document, ControllerKey key);

    // The stave's music behind the curve (line view) at the view's scale.
    void DrawBackground(CDC& dc, int x, int y) override;
    // Also selects the key's stave on cursor 0 of the score.
    void Activate(bool redraw) override;
    // With a view: the status bar's position pane shows x and the value
    // while the pointer is inside the plot, and is cleared otherwise.
    int OnCursorMoved(bool inside, double x, bool valueInside, int value) override;

    virtual bool IsTempo() const = 0;
    ControllerKey Key() const { return m_dwKey; }
    CEMFDoc* Document() const { return m_pDocument; }
    CEMFView* View() const { return m_pView; }
    // The staff background (line view) at the view's scale, or off.
    void SetStaffBackground(bool on) { m_bStaffBackground = on ? 1 : 0; Invalidate(); }
    bool HasStaffBackground() const { return m_bStaffBackground != 0; }

protected:
    CEMFView* m_pView;
    CEMFDoc* m_pDocument;
    ControllerKey m_dwKey;
    int m_bStaffBackground = 0;
};

class CGrCtVelocityWnd : public CGrCtStaveGraph
{
public:
    using CGrCtStaveGraph::CGrCtStaveGraph;

    int GetClipboardFormat() override;
    void Commit() override;
    bool IsTempo() const override { return false; }

    // Bars over the stave (x 0..its width, values 0..127), loaded from its
    // notes. Returns 1.
    int Configure(std::uint8_t* stave);
    // The curve from the notes: one point per stem group; modified cleared.
    void LoadFromNotes(std::uint8_t* stave);
    // Shifts the notes of every stem group to its bar; the notes changed.
    int ApplyToStave(std::uint8_t* stave);
    // Moves one group's velocities so that their rounded mean is the bar's
    // value, keeping every note in 0..127; the notes changed.
    int AdjustStemGroup(double x, std::uint8_t* const* notes, int count, int& index);
};

class CGrCtTempoWnd : public CGrCtStaveGraph
{
public:
    using CGrCtStaveGraph::CGrCtStaveGraph;

    int GetClipboardFormat() override;
    void Commit() override;
    bool IsTempo() const override { return true; }

    // A step line over the system (x 0..its width, tempo 30..200), loaded
    // from the score's tempo buffer. 1 when configured.
    int Configure(CScoreCore& score, int systemWidth);
    // Binds the tempo buffer of `score` (the document's when null) to the
    // key's stave on cursor 3; 1 when bound.
    int BindBuffer(CScoreCore* score);
    // The curve from the buffer; modified cleared. 1 when loaded.
    int LoadFromBuffer(CScoreCore* score = nullptr);
    // The drawn points into the buffer of `score`; 1 when applied.
    int ApplyToBuffer(CScoreCore* score);

private:
    CScoreCore* scoreOf(CScoreCore* score) const;
};

// The tempo buffer of a score object's controllers; null when it has none.
CGrCtTempoBuffer* TempoBufferOf(CScoreCore& score);
