/*
 * Ties a score to its graphical controllers and makes its header the current one before the store
 * changes it. The controllers may be null, and calls that need them then do nothing. Changes to
 * the points take one path: bind without a rebuild, change, and pack the points back only when
 * something changed. Changes to the structure go the other way: the points are rebuilt from the
 * score's data, at once or when the last open batch ends.
 */
#include "score_core.h"

#include "store/score_header.h"
#include "store/tree_insert.h"

namespace
{

constexpr int kLevelCodes[] = {SL_SCORE, SL_SCOREPART, SL_PAGE, SL_SYSTEM, SL_STAVE};

} // namespace

int LevelCodeIndex(int code)
{
    for (int i = 0; i < 5; ++i)
        if (kLevelCodes[i] == code)
            return i;
    return -1;
}

int LevelCodeAt(int index)
{
    return index >= 0 && index < 5 ? kLevelCodes[index] : 0;
}

// The factory runs while the object is still being built: header and context are already set, but
// the batch count and stale flag, declared after the controllers, are not.
CScoreCore::CScoreCore(ScoreHeader* header, ScoreContext* context)
    : m_pHeader(header), m_pContext(context), m_pControllers(MakeScoreControllers(*this))
{
    ApplyControllerSettings();
}

CScoreCore::~CScoreCore()
{
    if (m_pControllers)
        m_pControllers->UpdateControllers();
}

void CScoreCore::MakeCurrent()
{
    SetCurrentScoreHeader(m_pHeader);
}

ScoreContext* CScoreCore::current()
{
    MakeCurrent();
    return m_pContext;
}

void CScoreCore::AttachContext(ScoreContext* context)
{
    MakeCurrent();
    m_pContext = context;
}

int CScoreCore::ClearControllerData()
{
    if (m_pControllers && m_pControllers->HasPoints())
        m_pControllers->ClearPoints();
    FreeControllerData(current());
    return 1;
}

bool CScoreCore::ScaleControllerData(double factor)
{
    if (!m_pControllers)
        return false;
    m_pControllers->AttachDocument(*this, false);
    if (!m_pControllers->HasPoints() || !m_pControllers->ScalePoints(factor))
        return false;
    m_pControllers->PackPoints();
    return true;
}

int CScoreCore::ResetVelocityControllers()
{
    return changeVelocityPoints(
        [](IScoreControllers& points) { return points.ResetVelocityPoints(); });
}

int CScoreCore::NormalizeVelocityControllers(double factor)
{
    // Written as a negated range so that NaN is refused too; 0 and 1 are both outside it.
    if (!(factor > 0.0 && factor < 1.0))
        return 0;
    return changeVelocityPoints(
        [factor](IScoreControllers& points) { return points.ScaleVelocityPoints(factor); });
}

int CScoreCore::changeVelocityPoints(const std::function<bool(IScoreControllers&)>& change)
{
    if (!m_pControllers)
        return 0;
    m_pControllers->AttachDocument(*this, false);
    if (!change(*m_pControllers))
        return 0;
    m_pControllers->PackPoints();
    return 1;
}

void CScoreCore::RefreshControllers(bool rebind)
{
    if (!m_pControllers)
        return;
    if (rebind)
        m_pControllers->AttachDocument(*this, true);
    m_pControllers->UpdateControllers();
}

namespace
{

// The controllers' display byte: the view in the low four bits, the kind in
// the high four; the filled and line views have windows of their own.
constexpr std::uint8_t kControllerViewMask = 0x0F;
constexpr std::uint8_t kControllerKindMask = 0xF0;
constexpr int kControllerFilled = 2;
constexpr int kControllerLines = 3;

bool hasWindows(int view)
{
    return view == kControllerFilled || view == kControllerLines;
}

} // namespace

void CScoreCore::PrepareControllers(std::uint8_t display, bool showActiveStaff, CEMFView* view,
                                    CEMFDoc* document)
{
    if (!m_pControllers)
        return;
    // A display byte of 0x23 splits into view 3 (lines) and kind 0x20 (tempo).
    const int shown = display & kControllerViewMask;
    m_pControllers->SetMode(shown, display & kControllerKindMask);
    m_pControllers->SetView(view, document);
    m_pControllers->SetShowActiveStaff(showActiveStaff);
    if (hasWindows(shown))
        m_pControllers->HideWindows();
}

void CScoreCore::LayoutControllers(std::uint8_t display, int x, int y)
{
    if (!m_pControllers)
        return;
    const int shown = display & kControllerViewMask;
    if (hasWindows(shown))
        m_pControllers->ShowPlacedWindows(x, y, shown == kControllerLines);
    // Dropped in every display, since the view and document were only lent for this paint.
    m_pControllers->SetView(nullptr, nullptr);
}

void CScoreCore::ApplyControllerSettings()
{
    if (!m_pControllers)
        return;
    m_pControllers->AttachDocument(*this, true);
    m_pControllers->UpdateControllers();
    m_pControllers->ApplySettings();
}

void CScoreCore::SetControllerPosition(int cursor)
{
    if (m_pControllers)
        m_pControllers->InvalidateControllers(GetScorePos(cursor));
}

bool CScoreCore::UpdateControllerWindows(CScoreCore* score, int first, int second)
{
    return m_pControllers && m_pControllers->UpdateWindows(score ? *score : *this, first, second);
}

// A result of 0 means the store changed nothing, so the points still fit and no rebuild is due.
void CScoreCore::refreshAfterStructure(int result)
{
    if (result == 0)
        return;
    if (m_nStructureBatches > 0)
        m_bControllersStale = true;
    else
        RefreshControllers(true);
}

CScoreCore::CStructureBatch::CStructureBatch(CScoreCore& score) : m_Score(score)
{
    ++m_Score.m_nStructureBatches;
}

CScoreCore::CStructureBatch::~CStructureBatch()
{
    // With two batches open, the first to end lowers the count to 1 and leaves the refresh to the
    // other.
    if (--m_Score.m_nStructureBatches > 0 || !m_Score.m_bControllersStale)
        return;
    m_Score.m_bControllersStale = false;
    m_Score.RefreshControllers(true);
}
