/*
 * Run drives a pass: it selects part, page, system and stave in nested loops, starts the scan
 * afresh on the selected stave and calls Process there. The helpers look up the stave's stream and
 * header again on each call, so a pass can hold offsets while it edits. The previous chord, stem,
 * note and bar are not reset between staves; a pass that uses them calls ForgetPrevious first.
 */
#include "score_passes/score_pass.h"

#include "platform/progress.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

// The progress bar's range is 16 bits wide.
constexpr int kMostProgressSteps = 32767;

} // namespace

bool BoxesMeet(const SRect& a, const SRect& b)
{
    SRect overlap{};
    return IntersectSRect(overlap, a, b);
}

CScorePass::CScorePass(CScore& score, int cursor) : m_Score(score), m_nCursor(cursor)
{
    m_Scan.Init(&score, cursor);
}

ScoreContext* CScorePass::Context() const
{
    return m_Score.GetContext();
}

std::uint8_t* CScorePass::At(int offset) const
{
    return GetObjectStream(Context(), m_nCursor) + offset;
}

// Answers -1 when the cursor has no stave header, so a loop bounded by it does not run.
int CScorePass::LastOffset() const
{
    const StaveHeader* header = GetStaveHeader(Context(), m_nCursor);
    return header != nullptr ? header->m_nLastObject : -1;
}

int CScorePass::NextRecord(int offset) const
{
    const StaveHeader* header = GetStaveHeader(Context(), m_nCursor);
    if (header == nullptr)
        return -1;
    return NextRecordOffset(GetObjectStream(Context(), m_nCursor), header->m_nUsed, header->m_nLastObject,
                            offset);
}

// Copies what the scan holds at the moment of the call, so it belongs after the work on the
// current record and before the next scan step.
void CScorePass::KeepPrevious()
{
    m_nPrevChord = m_Scan.m_nChord;
    m_nPrevStem = m_Scan.m_nStem;
    m_nPrevNote = m_Scan.m_nNote;
    m_nPrevBar = m_Scan.m_nBar;
}

void CScorePass::ForgetPrevious()
{
    m_nPrevChord = m_nPrevStem = m_nPrevNote = m_nPrevBar = -1;
}

int CScorePass::Run()
{
    ScoreContext* context = Context();
    ProgressBegin(IDS_PROGRESS_PROCESSING, false);
    ProgressSetRange(0, std::min(CountScoreStaves(context, m_nCursor), kMostProgressSteps));
    ProgressSetStep(1);
    int result = 1;
    {
        // The guard lives in this inner block, so it is destroyed before the progress display is
        // closed.
        const CCursorGuard guard(&m_Score, m_nCursor, true);
        ResetCursor(context, m_nCursor);
        const int parts = GetScorePartCount(context);
        for (int part = 0; result != 0 && part < parts; ++part) {
            // A failed selection leaves just the loop of its own level and does not change the
            // result: if a stave cannot be selected, the walk goes on with the next system.
            if (SelectScorePart(context, m_nCursor, part) == 0)
                break;
            const int pages = GetPageCount(context, m_nCursor);
            for (int page = 0; result != 0 && page < pages; ++page) {
                if (SelectPage(context, m_nCursor, page) == 0)
                    break;
                const int systems = GetSystemCount(context, m_nCursor);
                for (int system = 0; result != 0 && system < systems; ++system) {
                    if (SelectSystem(context, m_nCursor, system) == 0)
                        break;
                    const int staves = GetStaveCount(context, m_nCursor);
                    for (int stave = 0; result != 0 && stave < staves; ++stave) {
                        if (SelectStave(context, m_nCursor, stave) == 0)
                            break;
                        ProgressStepIt();
                        m_Scan.Init(&m_Score, m_nCursor);
                        result = Process();
                        // Runs even when Process answered 0: the loops end through their
                        // conditions, so each level selected is unselected on the way out.
                        UnselectStave(context, m_nCursor);
                    }
                    UnselectSystem(context, m_nCursor);
                }
                UnselectPage(context, m_nCursor);
            }
            UnselectScorePart(context, m_nCursor);
        }
    }
    ProgressEnd();
    return result;
}
