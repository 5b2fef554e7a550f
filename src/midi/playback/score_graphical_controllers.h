#pragma once
// A score object's graphical controllers with their windows: the tempo
// buffer's half (CScoreTempoControllers) and the manager of the velocity
// and tempo windows and images that the score view shows.

#include "midi/playback/ct_manager.h"
#include "midi/playback/score_tempo_controllers.h"

#include <memory>

class CScoreGraphicalControllers : public CScoreTempoControllers, public IControllerManagerOwner
{
public:
    explicit CScoreGraphicalControllers(CScoreCore& score);
    ~CScoreGraphicalControllers() override;

    CGrCtManager& Manager() override { return m_Manager; }

    // ---- The manager half ------------------------------------------------------
    void SetMode(int display, int kind) override;
    void SetView(CEMFView* view, CEMFDoc* document) override;
    void HideWindows() override;
    // The windows are made, moved and shown once the paint is over: the
    // work is posted to the view.
    void ShowPlacedWindows(int x, int y, bool lineStyle) override;
    bool UpdateControllers() override;
    void ApplySettings() override;
    void InvalidateControllers(ScorePos position) override;
    bool UpdateWindows(CScoreCore& score, int refreshMidi, int clearModified) override;
    void DrawStaffBackground(CDC& dc, const LRect& band, ScorePos position) override;
    void DrawStaffCurves(CDC& dc, const LRect& band, ScorePos position, bool lineStyle) override;

private:
    CGrCtManager m_Manager;
    CEMFView* m_pView = nullptr;
    CEMFDoc* m_pDocument = nullptr;
    // Posted work finds it expired once the controllers are gone.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
};

// Makes every new score object's controllers these (installed by the
// program, over the tempo buffer's own factory).
ScoreControllersFactory GraphicalControllersFactory();
