/*
 * Walks a score measure by measure and stops at the first one whose voices do not fill the time
 * signature or exceed it. The place reached is kept in the score itself, as score part, page,
 * system, stave and measure, so a later press continues from there. RunCheck moves through the
 * staves, checkStave splits each into measures, and CheckMeasure has one judged and fills the
 * report; highlight then marks the faulty measure. They all share the work cursor, which must stay
 * on the stave being checked. The button state decides whether the next press skips the measure or
 * checks it again.
 */
#include "dialogs/error_check/error_check.h"

#include "dialogs/error_check/error_check_strings.h"
#include "dialogs/error_check/measure_check.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kCursor = kWorkCursor;

// The records of the work cursor's stave, stave-end object left out.
std::vector<int> staveOffsets(ScoreContext* context)
{
    std::vector<int> offsets;
    // The walk moves the cursor's current object, so the wanted stave has to be selected
    // beforehand.
    for (const std::uint8_t* record = FirstObject(context, kCursor); record != nullptr;
         record = NextObject(context, kCursor))
        offsets.push_back(GetObjectOffset(context, kCursor));
    return offsets;
}

bool isType(const std::uint8_t* stream, int offset, int type)
{
    return GetObjectType(stream + offset) == type;
}

std::string joined(const std::vector<int>& voices)
{
    std::string text;
    // Voices are numbered from 0 in the records and from 1 in messages: 0 and 2 give "1, 3".
    for (const int voice : voices)
        text += (text.empty() ? "" : ", ") + std::to_string(voice + 1);
    return text;
}

bool positionExists(CScore& score, const ErrorCheckPosition& position)
{
    // The order matters, as each selection is made inside the one before it. On success the cursor
    // is left in the position's score part, which startingMeter relies on for its search.
    return score.SelectScorePart(kCursor, position.m_nScorePart) != 0 &&
           score.SelectPage(kCursor, position.m_nPage) != 0 &&
           score.SelectSystem(kCursor, position.m_nSystem) != 0 &&
           score.SelectStave(kCursor, position.m_nStave) != 0;
}

// The last time signature of stave 0 of the selected system, if any.
bool lastMeterOfSystem(CScore& score, CheckedMeter& meter)
{
    if (score.SelectStave(kCursor, 0) == 0)
        return false;
    ScoreContext* context = score.GetContext();
    const std::uint8_t* stream = GetObjectStream(context, kCursor);
    bool found = false;
    // There is no early exit, so a later signature overwrites an earlier one; without one `meter`
    // is left unchanged.
    for (const int offset : staveOffsets(context))
        if (isType(stream, offset, OT_TMSG)) {
            const TimeSignatureRecord& sign = TimeSignatureView(stream + offset);
            meter = ReadMeter(sign.m_bNumerator, sign.m_bDenominator);
            found = true;
        }
    return found;
}

// The time signature in force where the stored position lies: the last one
// of the systems before it, 4/4 when there is none or the position is gone.
CheckedMeter startingMeter(CScore& score, const ErrorCheckPosition& position)
{
    CheckedMeter meter;
    if (!positionExists(score, position))
        return meter;
    for (int page = position.m_nPage; page >= 0; --page) {
        if (score.SelectPage(kCursor, page) == 0)
            continue;
        // On the position's own page the search begins one system above it, on earlier pages at
        // the last system. At page 2, system 0, `first` is -1, so the inner loop is skipped and
        // page 1 is next. The system count is that of the page just selected.
        const int first =
            page == position.m_nPage ? position.m_nSystem - 1 : score.GetSystemCount(kCursor) - 1;
        for (int system = first; system >= 0; --system)
            if (score.SelectSystem(kCursor, system) != 0 && lastMeterOfSystem(score, meter))
                return meter;
    }
    return meter;
}

} // namespace

CEMFDoc* CErrorCheck::Document()
{
    if (m_pDoc == nullptr)
        return nullptr;
    const std::vector<CEMFDoc*> open = m_Host.OpenScoreDocuments();
    // The pointer is looked up by address among the open documents before it is used, because the
    // document may have been closed since; the order of the two tests keeps a stale pointer from
    // being followed.
    if (std::find(open.begin(), open.end(), m_pDoc) == open.end() || m_pDoc->GetScore() == nullptr) {
        m_pDoc = nullptr;
        m_eButton = ErrorCheckButton::Disabled;
    }
    return m_pDoc;
}

ErrorCheckPosition* CErrorCheck::position()
{
    CEMFDoc* doc = Document();
    return doc != nullptr ? &doc->GetScore()->m_ErrorCheck : nullptr;
}

int CErrorCheck::RunCheck()
{
    ErrorCheckPosition* stored = position();
    if (stored == nullptr)
        return 1;
    CScore& score = *m_pDoc->GetScore();
    // A reference, not a copy: the loops below advance the score's stored position itself. Each
    // level resets the next one down when it steps, so a resumed run starts deep in the score and
    // later staves start at measure 1.
    ErrorCheckPosition& at = *stored;
    const CCursorGuard guard(&score, kCursor, false);
    ResetCursor(score.GetContext(), kCursor);
    CheckedMeter meter = startingMeter(score, at);
    for (; score.SelectScorePart(kCursor, at.m_nScorePart) != 0; ++at.m_nScorePart, at.m_nPage = 0)
        for (; score.SelectPage(kCursor, at.m_nPage) != 0; ++at.m_nPage, at.m_nSystem = 0)
            for (; score.SelectSystem(kCursor, at.m_nSystem) != 0; ++at.m_nSystem, at.m_nStave = 0) {
                const CheckedMeter inForce = meter;
                for (; score.SelectStave(kCursor, at.m_nStave) != 0; ++at.m_nStave, at.m_nMeasure = 1) {
                    // Each stave starts from the meter the system began with, so a signature read
                    // in one stave does not carry over into the stave below.
                    CheckedMeter staveMeter = inForce;
                    if (checkStave(score, staveMeter.top, staveMeter.bottom) == 0)
                        return 0;
                    // When stave 0 is checked, the meter it ends with becomes the one the next
                    // system starts from.
                    if (at.m_nStave == 0)
                        meter = staveMeter;
                }
            }
    return 1;
}

int CErrorCheck::checkStave(CScore& score, int& top, int& bottom)
{
    ErrorCheckPosition& at = score.m_ErrorCheck;
    ScoreContext* context = score.GetContext();
    const std::vector<int> offsets = staveOffsets(context);
    const std::uint8_t* stream = GetObjectStream(context, kCursor);
    int passed = 0;
    std::size_t start = 0;
    bool content = false; // a chord or a barline met since the stave began
    const auto measureEnds = [&](std::size_t last) {
        // The stave is always walked from its start, so that earlier signatures apply, but
        // measures already passed are only counted. With m_nMeasure at 3, the first two ends are
        // skipped and the third is checked.
        const bool checked = passed >= at.m_nMeasure - 1;
        ++passed;
        if (!checked)
            return true;
        // The meter is the one in force when the measure ends, so a signature after the opening
        // barline already governs its own measure. On a fault m_nMeasure is not advanced and still
        // names this measure.
        if (CheckMeasure(offsets[start], offsets[last], top, bottom) == 0) {
            m_eButton = ErrorCheckButton::Ignore;
            highlight(score, offsets[start], offsets[last]);
            return false;
        }
        ++at.m_nMeasure;
        return true;
    };
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::uint8_t* record = stream + offsets[i];
        const int type = GetObjectType(record);
        if (type == OT_TMSG) {
            const TimeSignatureRecord& sign = TimeSignatureView(record);
            const CheckedMeter meter = ReadMeter(sign.m_bNumerator, sign.m_bDenominator);
            top = meter.top;
            bottom = meter.bottom;
        } else if (type == OT_VRTE || type == OT_GRCN) {
            content = true;
        } else if (type == OT_BARL) {
            // A barline at the very start of the stave opens its first measure.
            if (content && !measureEnds(i))
                return 0;
            content = true;
            start = i;
        }
    }
    // The records after the last barline count as a measure too, even if that barline is the only
    // record in the range.
    if (!offsets.empty() && !measureEnds(offsets.size() - 1))
        return 0;
    return 1;
}

int CErrorCheck::CheckMeasure(int start, int end, int top, int bottom)
{
    CEMFDoc* doc = Document();
    if (doc == nullptr)
        return 1;
    CScore& score = *doc->GetScore();
    ScoreContext* context = score.GetContext();
    const std::vector<int> offsets = staveOffsets(context);
    const auto first = std::find(offsets.begin(), offsets.end(), start);
    const auto last = std::find(offsets.begin(), offsets.end(), end);
    // A range that is not in the selected stave, or runs backwards, gives nothing to report and
    // passes.
    if (first == offsets.end() || last == offsets.end() || last < first)
        return 1;
    const std::uint8_t* stream = GetObjectStream(context, kCursor);
    // JudgeMeasure takes the end of the range as exclusive, hence the + 1 that keeps the last
    // record in.
    const MeasureVerdict verdict =
        JudgeMeasure(stream, offsets, static_cast<std::size_t>(first - offsets.begin()),
                     static_cast<std::size_t>(last - offsets.begin()) + 1, ReadMeter(top, bottom));
    if (verdict.correct)
        return 1;

    const ErrorCheckPosition& at = score.m_ErrorCheck;
    // The opening barline gives the number directly. Without one, a closing barline holding 5 or
    // -5 gives 4. A 0 means no number is known and leaves the report's measure empty.
    int number = 0;
    if (isType(stream, start, OT_BARL))
        number = std::abs(BarlineView(stream + start).m_nMeasure);
    else if (isType(stream, end, OT_BARL))
        // A system's last barline holds its number negated: the measure it
        // closes is the one before that number, never one after it.
        number = std::max(std::abs(BarlineView(stream + end).m_nMeasure) - 1, 0);
    m_Report.messageId = verdict.exceed ? IDS_ERROR_CHECK_EXCEED : IDS_ERROR_CHECK_INCOMPLETE;
    m_Report.measure = number != 0 ? std::to_string(score.ToDisplayMeasureNumber(number)) : "";
    m_Report.voices = joined(verdict.voices);
    // Stave and score part come from the stored position, which RunCheck keeps in step with the
    // cursor; both count from 0 there and from 1 in the report.
    m_Report.part = std::to_string(at.m_nStave + 1);
    m_Report.scorePart = std::to_string(at.m_nScorePart + 1);
    return 0;
}

void CErrorCheck::highlight(CScore& score, int start, int end)
{
    ErrorCheckPosition& at = score.m_ErrorCheck;
    SRect staff{};
    SRect band{};
    if (score.GetStaffBand(kCursor, staff, band) == 0)
        return;
    // Records keep their x from the stave's left edge; the band runs across
    // the whole page.
    ScoreContext* context = score.GetContext();
    // The sums are made in int and limited to the band before being narrowed to 16 bits. With the
    // staff's left edge at 100, a record at 250 lies at 350.
    const int firstX = staff.left + GetObjectXAt(context, kCursor, start);
    const int lastX = staff.left + GetObjectXAt(context, kCursor, end);
    at.m_bHighlight = 1;
    at.m_rcHighlight = band;
    at.m_rcHighlight.left = static_cast<std::int16_t>(std::max<int>(band.left, firstX));
    at.m_rcHighlight.right = static_cast<std::int16_t>(std::min<int>(band.right, lastX));
    // m_pDoc can be dereferenced here because CheckMeasure reports a fault only after finding the
    // document still open.
    m_Host.ShowPosition(*m_pDoc);
}

int CErrorCheck::PressButton()
{
    // The position is fetched before the button is tested, since looking up a closed document
    // disables the button.
    ErrorCheckPosition* at = position();
    if (m_eButton == ErrorCheckButton::Disabled || at == nullptr)
        return -1;
    if (m_eButton == ErrorCheckButton::Ignore)
        ++at->m_nMeasure;
    return RunCheck();
}

void CErrorCheck::Activate()
{
    m_pDoc = m_Host.ActiveScoreDocument();
    if (m_pDoc == nullptr || m_pDoc->GetScore() == nullptr) {
        m_pDoc = nullptr;
        m_eButton = ErrorCheckButton::Disabled;
        return;
    }
    // Deactivation turns "Ignore" into "Resume"; only the window's first
    // activation, right after the check stopped, still finds "Ignore".
    if (m_eButton != ErrorCheckButton::Ignore)
        m_eButton = ErrorCheckButton::Resume;
    m_Host.LeaveEditModes();
}

void CErrorCheck::Deactivate()
{
    // Only the pointer is dropped; the place reached stays in the score, and the next activation
    // takes whichever document is active then.
    m_pDoc = nullptr;
    if (m_eButton != ErrorCheckButton::Disabled)
        m_eButton = ErrorCheckButton::Resume;
}

void ResetErrorCheckPositions(IErrorCheckHost& host)
{
    for (CEMFDoc* doc : host.OpenScoreDocuments())
        if (doc->GetScore() != nullptr) {
            // The position is reset before the redraw so that the views no longer paint from the
            // old one.
            doc->GetScore()->m_ErrorCheck.Reset();
            host.RedrawViews(*doc);
        }
}
