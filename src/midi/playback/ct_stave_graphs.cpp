/*
 * Fills controller curves from a stave and writes edited curves back: velocity directly from and
 * to the note records, tempo by way of the score's tempo buffer. CGrCtStaveGraph holds what both
 * kinds share, namely the background, activation and the position display. A velocity Commit
 * changes the score within an undoable edit, while a tempo Commit works on a second score in a
 * document transaction and then brings the shown score's buffer and graphs into step. Velocity
 * points sit at the left edge of a stem, so loading and applying must group notes alike.
 */
#include "ct_stave_graphs.h"

#include "midi/playback/ct_buffer.h"
#include "midi/playback/ct_manager.h"
#include "midi/playback/score_tempo_controllers.h"
#include "midi/playback/tempo_walk.h"
#include "platform/wait_cursor.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_walk.h"
#include "store/vov_object.h"
#include "view/page_renderer.h"
#include "view/ui/emf_view.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace
{

// The undoable edit of one stave.
constexpr int kStaveEdit = 512;
// The cursor the windows select their stave with, and the user's cursor.
constexpr int kWindowCursor = 3;
constexpr int kUserCursor = 0;
// Controller scales: one pixel per step of 100 shows every range whole.
constexpr double kScaleStep = 100.0;

int registeredFormat(const char* /*name*/, int& id)
{
    // Names only: nothing is ever put on the clipboard in these formats, so
    // each window kind just keeps an id of its own.
    static int next = 0xC000;
    // Zero means no id yet. The counter is shared by the callers, so the first kind to ask gets
    // 0xC000 and the next 0xC001.
    if (id == 0)
        id = next++;
    return id;
}

// Sets a note's velocity, its second velocity byte moving by as much.
bool setVelocity(std::uint8_t* note, int velocity)
{
    auto& record = RecordView<NoteRecord>(note);
    // With bytes of 60 and 50, a new velocity of 70 gives a delta of 10 and makes them 70 and 60.
    // Only the second byte is clamped, so the caller has to pass a velocity within range.
    const int delta = velocity - record.m_bVelocityCopy;
    if (delta == 0)
        return false;
    record.m_bVelocityCopy = static_cast<std::uint8_t>(velocity);
    record.m_bVelocity =
        static_cast<std::uint8_t>(std::clamp(record.m_bVelocity + delta, kVelocityMinimum, kVelocityMaximum));
    return true;
}

int velocityOf(const std::uint8_t* note)
{
    return RecordView<NoteRecord>(const_cast<std::uint8_t*>(note)).m_bVelocityCopy;
}

int stemX(std::uint8_t* stem)
{
    return RecordView<VovObject>(stem).m_rcBox.left;
}

} // namespace

CGrCtTempoBuffer* TempoBufferOf(CScoreCore& score)
{
    auto* controllers = dynamic_cast<CScoreTempoControllers*>(score.GetControllers());
    return controllers != nullptr ? &controllers->TempoBuffer() : nullptr;
}

// ---- What both windows share ----------------------------------------------------

CGrCtStaveGraph::CGrCtStaveGraph(CEMFView* view, CEMFDoc* document, ControllerKey key)
    : m_pView(view), m_pDocument(document), m_dwKey(key)
{
}

void CGrCtStaveGraph::DrawBackground(CDC& dc, int x, int y)
{
    CScore* score = m_pDocument != nullptr ? m_pDocument->GetScore() : nullptr;
    // A graph made without view and document, as paintImage makes its velocity graphs, has no
    // score to draw from and takes the plain background.
    if (m_bStaffBackground == 0 || score == nullptr || m_pView == nullptr) {
        CGrCtGraph::DrawBackground(dc, x, y);
        return;
    }
    LRect area = client();
    area.Offset(x, y);
    CPageRenderer pages(*score, m_pView->Staves());
    pages.DrawStavePreview(&dc, area, m_dwKey & kKeyStaveBits, m_pView->PageView().Ratio());
}

void CGrCtStaveGraph::Activate(bool redraw)
{
    CGrCtGraph::Activate(redraw);
    // Activating a graph also moves the user's cursor to its stave.
    if (m_pDocument != nullptr && m_pDocument->GetScore() != nullptr)
        m_pDocument->GetScore()->CheckScorePos(m_dwKey & kKeyStaveBits, kUserCursor);
}

int CGrCtStaveGraph::OnCursorMoved(bool inside, double x, bool valueInside, int value)
{
    // A zero from the base class leaves the position pane as it is.
    if (CGrCtGraph::OnCursorMoved(inside, x, valueInside, value) == 0)
        return 0;
    if (m_pView == nullptr)
        return 1;
    if (inside && valueInside)
        m_pView->SetPositionPane(static_cast<int>(std::lround(x)), value);
    else
        m_pView->ClearPositionPane();
    return 1;
}

// ---- Velocity -------------------------------------------------------------------

int CGrCtVelocityWnd::GetClipboardFormat()
{
    static int id = 0;
    return registeredFormat("GCEV", id);
}

int CGrCtVelocityWnd::Configure(std::uint8_t* stave)
{
    m_Curve.m_dTolerance = 1.0;
    SetBarMode(true);
    SetXEditMode(false);
    SetAutoSize(true);
    SetValueLock(false);
    // Without a stave the range has no width and the load below adds no points.
    m_Curve.SetRanges(0, stave != nullptr ? StaveWidthOf(stave) : 0, kVelocityMinimum,
                      kVelocityMaximum);
    SetValueScale(1, kScaleStep, kVelocityMaximum);
    SetXScale(1, kScaleStep, 0);
    LoadFromNotes(stave);
    return 1;
}

void CGrCtVelocityWnd::LoadFromNotes(std::uint8_t* stave)
{
    m_Curve.RemoveAll();
    // No real stem lies at this x, so the first stem starts a group.
    int groupX = INT_MIN;
    int sum = 0;
    int count = 0;
    // Adds one point per group at the mean velocity, rounded to nearest: 60, 62 and 63 sum to 185,
    // and (185 + 1) / 3 gives 62. A group without notes adds no point.
    const auto close = [&] {
        if (count > 0)
            m_Curve.AddPoint(groupX, (sum + count / 2) / count, 0);
        sum = 0;
        count = 0;
    };
    if (stave != nullptr) {
        ForEachRecordInBlock(stave, [&](std::uint8_t* record) {
            const int type = GetObjectType(record);
            // Notes count towards the stem before them. Successive stems at the same x do not
            // close the group, so their notes share one point.
            if (type == OT_NOTE) {
                sum += velocityOf(record);
                ++count;
            } else if (type == OT_STEM && stemX(record) != groupX) {
                close();
                groupX = stemX(record);
            }
        });
    }
    // The last group has no later stem to close it.
    close();
    // Points just loaded are not an edit, so the mark is cleared after they are in.
    m_Curve.m_bModified = false;
    Invalidate();
}

int CGrCtVelocityWnd::ApplyToStave(std::uint8_t* stave)
{
    if (stave == nullptr)
        return 0;
    int changed = 0;
    // Handed on by reference from group to group, so that each lookup receives the index the
    // previous one left.
    int index = 0;
    int groupX = INT_MIN;
    std::vector<std::uint8_t*> notes;
    const auto adjust = [&] {
        if (!notes.empty())
            changed += AdjustStemGroup(groupX, notes.data(), static_cast<int>(notes.size()), index);
        notes.clear();
    };
    ForEachRecordInBlock(stave, [&](std::uint8_t* record) {
        const int type = GetObjectType(record);
        if (type == OT_NOTE) {
            notes.push_back(record);
        } else if (type == OT_STEM && stemX(record) != groupX) {
            adjust();
            groupX = stemX(record);
        }
    });
    adjust();
    return changed;
}

int CGrCtVelocityWnd::AdjustStemGroup(double x, std::uint8_t* const* notes, int count, int& index)
{
    int target = 0;
    // Where the curve has no value at this x, the group keeps its velocities.
    if (count <= 0 || FindValueAtX(x, target, index) == 0)
        return 0;
    std::vector<std::uint8_t*> group(notes, notes + count);
    int changed = 0;
    // Each pass either shifts the whole group and returns, or removes one note, so the loop ends.
    while (group.size() > 1) {
        const int n = static_cast<int>(group.size());
        auto lowest = group.begin();
        auto highest = group.begin();
        int sum = 0;
        for (auto it = group.begin(); it != group.end(); ++it) {
            sum += velocityOf(*it);
            if (velocityOf(*it) < velocityOf(*lowest))
                lowest = it;
            if (velocityOf(*it) > velocityOf(*highest))
                highest = it;
        }
        // Moving all notes by one distance keeps their differences: 50 and 70 have mean 60, so a
        // target of 65 makes them 55 and 75.
        const int mean = (sum + n / 2) / n;
        const int d = target - mean;
        const int low = velocityOf(*lowest) + d;
        const int high = velocityOf(*highest) + d;
        if (low >= kVelocityMinimum && high <= kVelocityMaximum) {
            for (std::uint8_t* note : group)
                changed += setVelocity(note, velocityOf(note) + d) ? 1 : 0;
            return changed;
        }
        // The note that would leave the range takes its limit and leaves the
        // group; the others make up for it so that the group's mean stays.
        const bool tooLow = low < kVelocityMinimum;
        // If both ends would leave the range, the lowest note is dealt with first and the highest
        // in a later pass.
        const auto limited = tooLow ? lowest : highest;
        const int limit = tooLow ? kVelocityMinimum : kVelocityMaximum;
        changed += setVelocity(*limited, limit) ? 1 : 0;
        group.erase(limited);
        // Taking 127 as the upper limit for an example, notes 60 and 120 with target 100 need a
        // shift of 10, but 130 is too high. That note takes 127, and the other gets 200 - 127 =
        // 73, so the mean is still 100.
        target = std::clamp((target * n + (n - 1) / 2 - limit) / (n - 1), kVelocityMinimum,
                            kVelocityMaximum);
    }
    // A single note, or the last one left, takes the target itself.
    changed += setVelocity(group.front(), target) ? 1 : 0;
    return changed;
}

void CGrCtVelocityWnd::Commit()
{
    CGrCtGraph::Commit();
    CScore* score = m_pDocument != nullptr ? m_pDocument->GetScore() : nullptr;
    if (score == nullptr || !IsModified())
        return;
    score->CheckScorePos(m_dwKey & kKeyStaveBits, kUserCursor);
    {
        // The inner block ends the undoable edit before the document is marked as modified.
        const CUndoableEdit edit(*score, kStaveEdit);
        score->UpdateControllerWindows(nullptr, 1, 1);
        score->SetControllerPosition(kUserCursor);
    }
    m_pDocument->SetModifiedFlag(true);
    SetModified(false);
}

// ---- Tempo ----------------------------------------------------------------------

int CGrCtTempoWnd::GetClipboardFormat()
{
    static int id = 0;
    return registeredFormat("GCET", id);
}

CScoreCore* CGrCtTempoWnd::scoreOf(CScoreCore* score) const
{
    // Null when neither a score nor a document is given; the callers test for it.
    if (score != nullptr)
        return score;
    return m_pDocument != nullptr ? m_pDocument->GetScore() : nullptr;
}

int CGrCtTempoWnd::Configure(CScoreCore& score, int systemWidth)
{
    m_Curve.m_dTolerance = 1.0;
    SetBarMode(false);
    SetXEditMode(true);
    SetAutoSize(true);
    SetValueLock(true);
    m_Curve.SetRanges(0, systemWidth, kTempoMinimum, kTempoMaximum);
    SetValueScale(1, kScaleStep, kTempoMaximum);
    SetXScale(1, kScaleStep, 0);
    // A failed load is passed on as 0, and makeGraph then discards the graph.
    return LoadFromBuffer(&score);
}

int CGrCtTempoWnd::BindBuffer(CScoreCore* score)
{
    score = scoreOf(score);
    CGrCtTempoBuffer* buffer = score != nullptr ? TempoBufferOf(*score) : nullptr;
    // The check also moves the window cursor, from which the stave is read next and to which the
    // buffer is then bound.
    if (buffer == nullptr || score->CheckScorePos(m_dwKey & kKeyStaveBits, kWindowCursor) == 0)
        return 0;
    std::uint8_t* stave = GetScoreCursor(score->GetContext(), kWindowCursor)->m_pStave;
    if (stave == nullptr)
        return 0;
    buffer->BindStaveOnCursor(stave, kWindowCursor, m_dwKey & kKeyStaveBits);
    return 1;
}

int CGrCtTempoWnd::LoadFromBuffer(CScoreCore* score)
{
    score = scoreOf(score);
    CGrCtTempoBuffer* buffer = score != nullptr ? TempoBufferOf(*score) : nullptr;
    if (buffer == nullptr)
        return 0;
    // A stave bound before may show points that changed since: bind afresh.
    buffer->UnbindStave();
    if (BindBuffer(score) == 0)
        return 0;
    buffer->CopyCurveTo(m_Curve);
    m_Curve.m_bModified = false;
    Invalidate();
    return 1;
}

int CGrCtTempoWnd::ApplyToBuffer(CScoreCore* score)
{
    score = scoreOf(score);
    if (BindBuffer(score) == 0)
        return 0;
    // BindBuffer has succeeded, so neither the score nor its buffer can be null here.
    TempoBufferOf(*score)->ApplyCurve(m_Curve);
    return 1;
}

void CGrCtTempoWnd::Commit()
{
    CScore* score = m_pDocument != nullptr ? m_pDocument->GetScore() : nullptr;
    if (score == nullptr || !IsModified())
        return;
    std::unique_ptr<platform::CWaitCursor> wait;
    // Changing the cursor needs the application object; without one the pointer stays null.
    if (QGuiApplication::instance() != nullptr)
        wait = std::make_unique<platform::CWaitCursor>();
    {
        // Takes the edits in place of the shown score and lives only to the end of this block.
        CScore working(m_pDocument->GetHeader(), nullptr);
        if (m_pDocument->BeginScoreTransaction(working) != 0) {
            if (IScoreControllers* controllers = working.GetControllers())
                controllers->AttachDocument(working, true);
            score->UpdateControllerWindows(&working, 0, 0);
            m_pDocument->EndScoreTransaction(working, true, nullptr);
            // The curves were applied to the working score, so its tempo buffer is copied into the
            // shown score's before the working score is destroyed.
            CGrCtTempoBuffer* mine = TempoBufferOf(*score);
            CGrCtTempoBuffer* theirs = TempoBufferOf(working);
            if (mine != nullptr && theirs != nullptr)
                mine->CopyFrom(*theirs);
        }
    }
    if (CGrCtManager* manager = ManagerOf(*score)) {
        // The refresh picks graphs by their modified mark, which a reload clears, so it has to
        // come first. The reload reads the tempo buffer copied above.
        manager->RefreshMidiAll(nullptr);
        manager->ReloadAll(nullptr);
    }
    m_pDocument->SetModifiedFlag(true);
    CGrCtGraph::Commit();
}
