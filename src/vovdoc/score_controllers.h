#pragma once
// What a score object asks of its graphical tempo and velocity controllers:
// the data buffer that holds their points and the manager of their windows.
// The playback subsystem installs a factory that makes them; without one a
// score has none, and every operation that would use them does nothing.

#include "platform/service_slot.h"
#include "store/score_tree.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDC;
class CEMFDoc;
class CEMFView;
class CScoreCore;
struct LRect;

class IScoreControllers
{
public:
    virtual ~IScoreControllers() = default;
    // Binds the data buffer to the score's controller data, rebuilding the
    // points from it when asked.
    virtual void AttachDocument(CScoreCore& score, bool rebuild) = 0;
    // Lets the manager refresh layout and curves; true when something changed.
    virtual bool UpdateControllers() = 0;
    virtual bool HasPoints() const = 0;
    virtual void ClearPoints() = 0;
    // Adds a tempo point at an offset into a 1-based measure, in 384ths of
    // a whole note, with a tempo in beats per minute (a point already at
    // that time takes the new tempo). Controllers without tempo points take
    // none.
    virtual void AddTempoPoint(int /*measure*/, int /*offset*/, int /*beatsPerMinute*/) {}
    // Writes the points back into the score's controller data block.
    virtual void PackPoints() = 0;
    // Rescales the tempo points; true when anything changed.
    virtual bool ScalePoints(double factor) = 0;
    // Resets the velocity points of every staff, and rescales them; true when
    // anything changed. Controllers without velocity points change nothing.
    virtual bool ResetVelocityPoints() { return false; }
    virtual bool ScaleVelocityPoints(double /*factor*/) { return false; }
    // Before (record) and after the measures of a score part are numbered
    // again: the points follow their measures.
    virtual void RenumberMeasures(CScoreCore& /*score*/, int /*scorePart*/, bool /*record*/) {}
    // The diagnostic text of the points; empty for controllers without.
    virtual std::string DumpText() const { return {}; }
    // ---- The manager of the controller windows ------------------------------------
    // The display (0 none, 1 behind the staves, 2 filled, 3 lines) and kind
    // (0x10 velocity, 0x20 tempo) a paint shows, the view and document it
    // paints, whether the active staff is marked; the windows hidden and
    // laid out again around a paint in the filled and line displays.
    virtual void SetMode(int /*display*/, int /*kind*/) {}
    virtual void SetView(CEMFView* /*view*/, CEMFDoc* /*document*/) {}
    virtual void SetShowActiveStaff(bool /*show*/) {}
    virtual void HideWindows() {}
    virtual void ShowPlacedWindows(int /*x*/, int /*y*/, bool /*lineStyle*/) {}
    // Passes the colour and curve settings on to the manager.
    virtual void ApplySettings() = 0;
    // Redraws the curves of one staff.
    virtual void InvalidateControllers(ScorePos position) = 0;
    // Updates each controller window of a score; true when one changed.
    virtual bool UpdateWindows(CScoreCore& score, int first, int second) = 0;
    // The page drawing of a staff's band (device units): the background of
    // the controller behind the staff, and its curve over it (as a line in
    // the line view). Controllers that draw nothing need not override them.
    virtual void DrawStaffBackground(CDC& /*dc*/, const LRect& /*band*/, ScorePos /*position*/) {}
    virtual void DrawStaffCurves(CDC& /*dc*/, const LRect& /*band*/, ScorePos /*position*/,
                                 bool /*lineStyle*/)
    {
    }
};

using ScoreControllersFactory = std::function<std::unique_ptr<IScoreControllers>(CScoreCore&)>;

// Installs the factory (an empty one removes it) and returns the previous one.
ScoreControllersFactory SetScoreControllersFactory(ScoreControllersFactory factory);
platform::CServiceSlot<ScoreControllersFactory>& ScoreControllersFactorySlot();
std::unique_ptr<IScoreControllers> MakeScoreControllers(CScoreCore& score);
