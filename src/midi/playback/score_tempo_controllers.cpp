/*
 * Adapts a score object to its tempo buffer in both directions: the public calls go to m_Buffer,
 * and the private ITempoScore overrides answer the buffer's questions from m_Score. AttachDocument
 * is what hands the buffer this object as its view of the score. m_Score is held by reference, so
 * the score must outlive the controllers.
 */
#include "score_tempo_controllers.h"

#include "vovdoc/score_core.h"

#include <memory>

CScoreTempoControllers::CScoreTempoControllers(CScoreCore& score) : m_Score(score) {}

void CScoreTempoControllers::AttachDocument(CScoreCore& /*score*/, bool rebuild)
{
    // The score argument is not needed, since m_Score was bound at construction and the buffer
    // reaches it through `this`.
    m_Buffer.AttachDocument(this, rebuild);
}

bool CScoreTempoControllers::HasPoints() const
{
    return !m_Buffer.Points().empty();
}

void CScoreTempoControllers::ClearPoints()
{
    m_Buffer.ClearPoints();
}

void CScoreTempoControllers::AddTempoPoint(int measure, int offset, int beatsPerMinute)
{
    // The offset turns unsigned here, so it must be zero or more: -1 would arrive as 4294967295.
    m_Buffer.SetPoint(measure, static_cast<std::uint32_t>(offset), beatsPerMinute);
}

void CScoreTempoControllers::PackPoints()
{
    // A refusal has told the user; the score keeps the points it stored.
    m_Buffer.PackPoints();
}

bool CScoreTempoControllers::ScalePoints(double factor)
{
    return m_Buffer.Normalize(factor) != 0;
}

void CScoreTempoControllers::RenumberMeasures(CScoreCore& /*score*/, int scorePart, bool record)
{
    m_Buffer.RenumberMeasures(scorePart, record);
}

std::string CScoreTempoControllers::DumpText() const
{
    return m_Buffer.Dump();
}

ScoreHeader* CScoreTempoControllers::Header() const
{
    return m_Score.GetHeader();
}

ScoreContext* CScoreTempoControllers::Context()
{
    return m_Score.GetContext();
}

ScoreContext* CScoreTempoControllers::GetContext() const
{
    return m_Score.GetContext();
}

int CScoreTempoControllers::GetStaffEntryPart(int cursor, int n) const
{
    return m_Score.GetStaffEntryPart(cursor, n);
}

int CScoreTempoControllers::StepScorePosBack(ScorePos position, ScorePos* out, int cursor)
{
    return m_Score.StepScorePosBack(position, out, false, cursor);
}

int CScoreTempoControllers::CheckScorePos(ScorePos position, int cursor)
{
    return m_Score.CheckScorePos(position, cursor);
}

ScoreControllersFactory TempoControllersFactory()
{
    return [](CScoreCore& score) -> std::unique_ptr<IScoreControllers> {
        return std::make_unique<CScoreTempoControllers>(score);
    };
}
