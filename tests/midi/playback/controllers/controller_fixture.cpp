/*
 * Builds a score of one-note chords with chosen velocities, shows it in a score view and reads or
 * writes the velocity bytes of its notes. The constructor fills each stave through cursor 0, takes
 * the undo baseline, and only then makes the view and the paint object that places the
 * controllers. Show sets the mode byte and leaves the rest to Repaint, which paints and then
 * delivers the posted events. StaveAt moves cursor 3 alone, so a test can look up a stave without
 * disturbing cursor 0.
 */
#include "controller_fixture.h"

#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"
#include "store/stave_walk.h"
#include "view/page_view.h"
#include "view/zoom_table.h"

#include <QCoreApplication>
#include <QEvent>

namespace controller_test
{

namespace
{

constexpr int kZoom50 = 8;
constexpr int kViewRow = 1;
constexpr int kFixtureCursor = 3;

} // namespace

std::vector<int> NoteVelocities(std::uint8_t* stave, int byte)
{
    std::vector<int> out;
    ForEachRecordInBlock(stave, [&](std::uint8_t* record) {
        if (GetObjectType(record) == OT_NOTE)
            out.push_back(record[byte]);
    });
    return out;
}

void SetNoteVelocities(std::uint8_t* stave, const std::vector<int>& velocities)
{
    std::size_t n = 0;
    ForEachRecordInBlock(stave, [&](std::uint8_t* record) {
        // n counts notes, not records: notes past the end of the list keep their velocity, and
        // surplus velocities are ignored.
        if (GetObjectType(record) != OT_NOTE || n >= velocities.size())
            return;
        NoteRecord& note = NoteView(record);
        note.m_bVelocityCopy = note.m_bVelocity = static_cast<std::uint8_t>(velocities[n++]);
    });
}

std::uint8_t* StaveAt(CScore& score, int system, int stave)
{
    ScoreContext* context = score.GetContext();
    ResetCursor(context, kFixtureCursor);
    // Each selection builds on the one before it, so the order matters; the first that fails gives
    // nullptr.
    if (SelectScorePart(context, kFixtureCursor, 0) == 0 || SelectPage(context, kFixtureCursor, 0) == 0 ||
        SelectSystem(context, kFixtureCursor, system) == 0 ||
        SelectStave(context, kFixtureCursor, stave) == 0)
        return nullptr;
    return GetScoreCursor(context, kFixtureCursor)->m_pStave;
}

ControllerWindow::ControllerWindow(int systems, int staves, int chords, VelocityOf velocity)
    : drawing(PageSettings(kSystemTypeSolo, staves, systems), ZoomRatio(kZoom50))
{
    ScoreContext* context = drawing.Context();
    for (int system = 0; system < systems; ++system) {
        for (int stave = 0; stave < staves; ++stave) {
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            SelectPage(context, 0, 0);
            SelectSystem(context, 0, system);
            SelectStave(context, 0, stave);
            StaveWriter writer(context, 0);
            std::vector<int> velocities;
            for (int chord = 0; chord < chords; ++chord) {
                writer.Chord(kFirstChord + chord * kChordStep, {StemWithNotes({132})});
                velocities.push_back(velocity(system, stave, chord));
            }
            // Each chord has one note, so the n-th velocity meets the n-th chord.
            SetNoteVelocities(GetScoreCursor(context, 0)->m_pStave, velocities);
        }
    }
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    SelectSystem(context, 0, 0);
    SelectStave(context, 0, 0);
    // Taken after the staves are filled, so filling them is no undo step and CanUndo starts at 0.
    EXPECT_EQ(InitUndoBaseline(drawing.doc.GetHeader()), 1);
    LastZoomIndex() = kZoom50;
    view = std::make_unique<CEMFView>(drawing.doc, &modes);
    view->Staves().m_Options = drawing.staves->m_Options;
    view->Staves().m_Options.m_wOptions &= ~kViewShowActiveStaff;
    paint = std::make_unique<CControllerViewPaint>(*view, drawing.doc);
    view->PageView().m_pControllers = paint.get();
    view->resize(1000, 800);
    view->show();
    view->OnUpdate(0);
}

ControllerWindow::~ControllerWindow()
{
    // The view holds a plain pointer to the paint object, so it is cleared first; the deferred
    // deletes then run while the score still exists.
    view->PageView().m_pControllers = nullptr;
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ControllerWindow::Show(int mode, int kind)
{
    // The mode takes the low bits and the kind the high ones: mode 3 of kind 0x10 gives 0x13.
    view->Staves().m_Options.m_bControllers = static_cast<std::uint8_t>(mode | kind);
    Repaint();
}

void ControllerWindow::Repaint()
{
    // A grab paints the view as the screen would (the offscreen platform
    // exposes nothing by itself).
    view->viewport()->grab();
    // The windows come with the work the paint posted; windows that went
    // are deleted.
    QCoreApplication::sendPostedEvents();
    // Outside an event loop the plain call leaves deferred deletes queued, so they are asked for
    // by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage ControllerWindow::Screen()
{
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

ControllerKey ControllerWindow::Key(int system, int stave) const
{
    // The view row sits above the stave position, from bit 30 up: row 1 adds 0x40000000.
    return MakeScorePos(0, 0, system, stave) | static_cast<ControllerKey>(kViewRow) << 30;
}

} // namespace controller_test
