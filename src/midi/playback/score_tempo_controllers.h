#pragma once
// The data half of a score object's graphical controllers: the score's tempo
// buffer, seen from the score object. The manager of the controller windows
// comes later; until then its half changes nothing.

#include "midi/playback/ct_buffer.h"
#include "midi/playback/tempo_score.h"
#include "vovdoc/score_controllers.h"

#include <string>

class CScoreTempoControllers : public IScoreControllers, private ITempoScore
{
public:
    explicit CScoreTempoControllers(CScoreCore& score);

    // ---- The data half ----------------------------------------------------------
    void AttachDocument(CScoreCore& score, bool rebuild) override;
    bool HasPoints() const override;
    void ClearPoints() override;
    void AddTempoPoint(int measure, int offset, int beatsPerMinute) override;
    void PackPoints() override;
    bool ScalePoints(double factor) override;
    void RenumberMeasures(CScoreCore& score, int scorePart, bool record) override;
    std::string DumpText() const override;

    // ---- The manager half: nothing to manage yet ------------------------------------
    bool UpdateControllers() override { return false; }
    void ApplySettings() override {}
    void InvalidateControllers(ScorePos) override {}
    bool UpdateWindows(CScoreCore&, int, int) override { return false; }

    CGrCtTempoBuffer& TempoBuffer() { return m_Buffer; }

private:
    // ---- The score as the buffer sees it ---------------------------------------------
    ScoreHeader* Header() const override;
    ScoreContext* Context() override;
    ScoreContext* GetContext() const override;
    int GetStaffEntryPart(int cursor, int n) const override;
    int StepScorePosBack(ScorePos position, ScorePos* out, int cursor) override;
    int CheckScorePos(ScorePos position, int cursor) override;

    CScoreCore& m_Score;
    CGrCtTempoBuffer m_Buffer;
};

// Makes every new score object's controllers these (installed at start-up).
ScoreControllersFactory TempoControllersFactory();
