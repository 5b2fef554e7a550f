#pragma once
// Scores for the graphical controllers' tests: a score made as a new
// document makes it, with chords of known velocities on every stave, shown
// in a score view window on Qt's offscreen platform whose paints place the
// controllers; and the graphical controllers installed as every new score
// object's for the life of the fixture.

#include "midi/playback/controller_view_paint.h"
#include "midi/playback/ct_manager.h"
#include "midi/playback/score_graphical_controllers.h"
#include "page_drawing_fixture.h"
#include "support/stave_stream_fixture.h"
#include "view/ui/emf_view.h"

#include <functional>
#include <memory>
#include <vector>

namespace controller_test
{

// The first chord's x and the room between chords, stave units.
inline constexpr int kFirstChord = 300;
inline constexpr int kChordStep = 250;

// Every new score object gets the graphical controllers while it lives.
struct GraphicalControllersScope {
    GraphicalControllersScope() : previous(SetScoreControllersFactory(GraphicalControllersFactory())) {}
    ~GraphicalControllersScope() { SetScoreControllersFactory(previous); }
    ScoreControllersFactory previous;
};

// The velocity (byte 13, and byte 14 with it) of every note of a stave
// block, in order.
std::vector<int> NoteVelocities(std::uint8_t* stave, int byte = 13);
void SetNoteVelocities(std::uint8_t* stave, const std::vector<int>& velocities);

// The stave block at (system, stave) of page 0 through cursor 3.
std::uint8_t* StaveAt(CScore& score, int system, int stave);

// A new-document score of `systems` systems of `staves` staves, each stave
// holding `chords` one-note chords whose velocities `velocity`(system,
// stave, chord) gives, shown in a score view of 1000 x 800 at 50 %.
struct ControllerWindow {
    using VelocityOf = std::function<int(int system, int stave, int chord)>;
    ControllerWindow(int systems, int staves, int chords, VelocityOf velocity);
    ~ControllerWindow();

    // Shows the controllers in the display mode (0..3) of the kind (0x10
    // velocity, 0x20 tempo), paints the view and lets the windows come.
    void Show(int mode, int kind);
    // Paints the view now and lets the posted work run.
    void Repaint();
    QImage Screen();
    CScore& Score() { return drawing.Score(); }
    CEMFDoc& Doc() { return drawing.doc; }
    CGrCtManager& Manager() { return *ManagerOf(Score()); }
    // The key of a stave of page 0 as view row 1 shows it.
    ControllerKey Key(int system, int stave) const;

    GraphicalControllersScope controllers;
    PageDrawing drawing;
    std::uint32_t modes = 0;
    std::unique_ptr<CEMFView> view;
    std::unique_ptr<CControllerViewPaint> paint;
};

} // namespace controller_test
