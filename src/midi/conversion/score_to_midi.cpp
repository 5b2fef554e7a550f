/*
 * Regenerates a score's hidden MIDI from its notation, going down from score part to page, system
 * and stave, where RefreshMidiFrom converts the notes. A full rebuild holds one document update
 * open around the whole walk and puts the cursors back at the end. The part, page and system
 * functions can also be called alone: each does nothing while sync is off, and leaves the work to
 * MidiLinkEnsureUpToDate when the MIDI is marked out of date. Staves joined by glissandos are
 * refreshed as a chain, also across page borders.
 */
#include "midi/conversion/score_to_midi.h"

#include "editops/staff_positions.h"
#include "midi/conversion/conversion_state.h"
#include "midi/conversion/drum_track.h"
#include "midi/conversion/linked_positions.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/midi_voice_events.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/staff_conversion.h"
#include "midi/conversion/voice_settings.h"
#include "midi/playback/ct_buffer.h"
#include "platform/progress.h"
#include "store/part_names.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stave_block.h"
#include "vovdoc/emf_doc.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int kProgressStaves = 20;    // a score of this many staves shows progress
constexpr int kMidiCreationText = 256; // "MIDI creation, please wait..."
constexpr std::size_t kPartNameLength = 127;

// The four cursors of a score, put back as they were when it goes.
class CContextCursors
{
public:
    explicit CContextCursors(ScoreContext* context) : m_pContext(context)
    {
        for (int c = 0; c < kCursorCount; ++c)
            SaveCursor(context, c, m_aMarks[static_cast<std::size_t>(c)]);
    }
    // Runs on every way out of the rebuild, so the early return for sync off leaves the cursors as
    // they were too. The context must outlive this object.
    ~CContextCursors()
    {
        for (int c = 0; c < kCursorCount; ++c)
            RestoreCursor(m_pContext, c, m_aMarks[static_cast<std::size_t>(c)]);
    }
    // A copy would put the cursors back a second time, at some other moment.
    CContextCursors(const CContextCursors&) = delete;
    CContextCursors& operator=(const CContextCursors&) = delete;

private:
    ScoreContext* m_pContext;
    std::array<CursorMark, kCursorCount> m_aMarks{};
};

// The iteration slots of the staves of the cursor's system, kept across a
// rebuild for the MIDI document's Refresh MIDI.
class CSystemSlots
{
public:
    CSystemSlots(ScoreContext* context, int cursor) : m_pContext(context), m_nCursor(cursor)
    {
        if (const ScoreCursor* c = GetScoreCursor(context, cursor))
            for (std::size_t n = 0; n < m_aSlots.size(); ++n)
                m_aSlots[n] = c->m_aSlots[n];
    }
    ~CSystemSlots()
    {
        // The cursor is looked up again rather than kept as a pointer, and nothing is put back
        // when it is no longer there.
        ScoreCursor* c = GetScoreCursor(m_pContext, m_nCursor);
        if (c == nullptr)
            return;
        for (std::size_t n = 0; n < m_aSlots.size(); ++n) {
            StaveIterSlot& slot = c->m_aSlots[n];
            // Copying the whole slot overwrites its pointer as well, so the present one is taken
            // out first and put back afterwards.
            std::uint8_t* object = slot.m_pObject;
            slot = m_aSlots[n];
            // Addresses are those of the streams as they are now.
            slot.m_pObject = object;
        }
    }
    CSystemSlots(const CSystemSlots&) = delete;
    CSystemSlots& operator=(const CSystemSlots&) = delete;

private:
    ScoreContext* m_pContext;
    int m_nCursor;
    std::array<StaveIterSlot, kMaxStaves> m_aSlots{};
};

// The automatic drum track of the document that holds the score.
void generateDrums(ScoreContext* context)
{
    // A score that no document holds gets no drum track.
    if (CEMFDoc* doc = FindDocOfScoreContext(context))
        GenerateDrumTrack(*doc);
}

// Both rebuilds: RebuildMidi, or the Refresh MIDI command's variant.
int rebuild(ScoreContext* context, int cursor, int textId, bool keepCursor)
{
    context = ResolveScoreContext(context);
    if (context == nullptr || GetScoreCursor(context, cursor) == nullptr)
        return 0;
    ScoreHeader* header = FindHeaderOfVersion(context);
    // The progress steps may pump events (inside a display that allows
    // cancel).
    const CConversionBusy busy(context);
    CContextCursors cursors(context);
    // The walked cursor is also saved apart from `cursors`, because it must be back in place
    // before the full rebuild's drums and the end of the update, while `cursors` acts only when
    // the function returns.
    CursorMark place{};
    SaveCursor(context, cursor, place);
    // Tested before the update begins, so this return leaves no update open and recording
    // untouched.
    if (GetSyncOffMode())
        return 0;
    // Marked up to date before the walk: otherwise RebuildMidiScorePart would find the flag clear
    // and call MidiLinkEnsureUpToDate instead of converting the part.
    MidiLinkSetUpToDate(header, context, 1);
    const int staves = EngineCb_SumMeasures(context, cursor);
    const bool progress = staves >= kProgressStaves;
    if (progress) {
        ProgressBegin(keepCursor || textId == 0 ? kMidiCreationText : textId, false);
        // One step for each stave, matched by the ProgressStepIt in RefreshMidiSystem.
        ProgressSetRange(0, staves);
        ProgressSetStep(1);
    }
    if (keepCursor)
        MidiLinkSetEditRecording(header, context, 0);
    // From here to MidiLinkEndUpdate the function must not return: the closing lines switch
    // recording and view updates on again and end the update.
    MidiLinkBeginUpdate(header, context);
    MidiLinkEnableViewUpdates(header, context, 0);
    MidiLinkSetEditRecording(header, context, 0);
    SyncMidiVoiceSettings(context, cursor, 1);
    // The state of the score's binding, which the update has just made
    // when the score had none.
    CConversionStateOf conversion(context);
    ConversionState& state = conversion.Get();
    // Both flags stay off while the parts are converted inside the rebuild's own update, and go on
    // again afterwards for single refreshes that use the same state.
    state.pushMeasureSettings = false;
    state.endUpdatePending = false;
    ResetCursor(context, cursor);
    GrCtReloadUserPoints(context);
    // The Refresh MIDI command leaves the start's tempo to a tempo
    // controller that holds stored points.
    if (!keepCursor || context->m_nControllerLength == 0)
        MidiLinkSetTempo(header, context, false, 0, 0, 0, 0, std::abs(context->m_nTempo), 0, 0);
    int result = 1;
    for (int scorePart = 0; scorePart < GetScorePartCount(context); ++scorePart)
        if (RebuildMidiScorePart(state, context, cursor, scorePart) == 0) {
            // A failing part ends the walk but not the function, so the closing steps still run
            // and the caller gets 0.
            result = 0;
            break;
        }
    // The Refresh MIDI command adds the drums before the voices' second
    // settings pass, the full rebuild after it.
    if (keepCursor)
        generateDrums(context);
    MidiLinkSetEditRecording(header, context, 0);
    SyncMidiVoiceSettings(context, cursor, 0);
    state.pushMeasureSettings = true;
    state.endUpdatePending = true;
    RestoreCursor(context, cursor, place);
    if (!keepCursor)
        generateDrums(context);
    MidiLinkSetEditRecording(header, context, 1);
    if (progress)
        ProgressEnd();
    MidiLinkRemapPorts(header, context);
    MidiLinkEnableViewUpdates(header, context, 1);
    MidiLinkEndUpdate(header, context);
    return result;
}

} // namespace

CConversionBusy::CConversionBusy(ScoreContext* context)
{
    // With a null context, or a score no document holds, m_pBusy stays empty and the object has no
    // effect.
    if (CEMFDoc* doc = context != nullptr ? FindDocOfScoreContext(context) : nullptr)
        m_pBusy = std::make_unique<CFileBusyScope>(*doc);
}

// Defined here because unique_ptr can only delete a complete type, and CFileBusyScope is complete
// in this file.
CConversionBusy::~CConversionBusy() = default;

// The sum is of staves, not measures: two pages of three systems with four staves each give 24.
// Each loop ends at the first index that cannot be selected, and the cursor is put back
// afterwards.
int EngineCb_SumMeasures(ScoreContext* context, int cursor)
{
    context = ResolveScoreContext(context);
    CursorMark place{};
    if (context == nullptr || SaveCursor(context, cursor, place) == 0)
        return 0;
    int staves = 0;
    ResetCursor(context, cursor);
    for (int scorePart = 0; SelectScorePart(context, cursor, scorePart) != 0; ++scorePart)
        for (int page = 0; SelectPage(context, cursor, page) != 0; ++page)
            for (int system = 0; SelectSystem(context, cursor, system) != 0; ++system)
                staves += GetStaveCount(context, cursor);
    RestoreCursor(context, cursor, place);
    return staves;
}

int RebuildMidi(ScoreContext* context, int cursor, int textId)
{
    return rebuild(context, cursor, textId, false);
}

int RebuildMidiKeepCursor(ScoreContext* context, int cursor)
{
    context = ResolveScoreContext(context);
    if (context == nullptr)
        return 0;
    // Made before rebuild() and destroyed after it, so the slots go back last, over whatever the
    // restoring of the cursors inside rebuild() left in them.
    CSystemSlots slots(context, cursor);
    return rebuild(context, cursor, kMidiCreationText, true);
}

int RebuildMidiScorePart(ConversionState& state, ScoreContext* context, int cursor, int scorePart)
{
    context = ResolveScoreContext(context);
    if (GetSyncOffMode() || context == nullptr)
        return 0;
    ScoreHeader* header = FindHeaderOfVersion(context);
    // During a rebuild the flag has already been set, so this branch serves calls from elsewhere.
    // It returns 1 whatever the update reports.
    if (MidiLinkIsUpToDate(header, context) == 0) {
        MidiLinkEnsureUpToDate(header, context);
        return 1;
    }
    CWalk walk(state);
    // Done once for the part; RebuildMidiPage does not repeat it, so what the state collects on
    // one page can still be there on the next.
    state.ClearGlissandos();
    ResetCursor(context, cursor);
    if (SelectScorePart(context, cursor, scorePart) == 0)
        return 0;
    // Made only once the part is selected, and spans all its pages; RefreshMidiSystem makes
    // another for each system it converts.
    CEndUpdateScope endUpdate(state, header, context);
    const int pages = GetPageCount(context, cursor);
    for (int page = 0; page < pages; ++page)
        if (RebuildMidiPage(state, context, cursor, page, scorePart) == 0)
            return 0;
    return 1;
}

int RebuildMidiPage(ConversionState& state, ScoreContext* context, int cursor, int page,
                    int scorePart)
{
    context = ResolveScoreContext(context);
    if (GetSyncOffMode() || context == nullptr)
        return 0;
    ScoreHeader* header = FindHeaderOfVersion(context);
    if (MidiLinkIsUpToDate(header, context) == 0) {
        MidiLinkEnsureUpToDate(header, context);
        return 1;
    }
    CWalk walk(state);
    ResetCursor(context, cursor);
    if (SelectScorePart(context, cursor, scorePart) == 0 || SelectPage(context, cursor, page) == 0)
        return 0;
    const int systems = GetSystemCount(context, cursor);
    if (walk.Started() && systems > 0) {
        // Glissandos into the page's first system from earlier staves.
        SelectSystem(context, cursor, 0);
        // The stave count is read again on every pass, so the loop relies on
        // RefreshMidiLinkedRange ending with the cursor still in this system.
        for (int stave = 0; stave < GetStaveCount(context, cursor); ++stave)
            RefreshMidiLinkedRange(state, context, cursor, MakeScorePos(scorePart, page, 0, stave),
                                   kLinkedUpTo);
    }
    // The result is that of the systems alone; what the chain refreshes before and after the loop
    // return is not counted.
    int result = 1;
    for (int system = 0; system < systems && result != 0; ++system)
        result = RefreshMidiSystem(state, context, cursor, system, page, scorePart);
    if (walk.Started() && systems > 0 && result != 0 &&
        MoveCursorTo(context, cursor, scorePart, page, systems - 1, 0, 0, false) != nullptr) {
        // Glissandos out of the page's last system.
        for (int stave = 0; stave < GetStaveCount(context, cursor); ++stave)
            RefreshMidiLinkedRange(state, context, cursor,
                                   MakeScorePos(scorePart, page, systems - 1, stave), kLinkedFrom);
    }
    return result;
}

int RefreshMidiSystem(ConversionState& state, ScoreContext* context, int cursor, int system,
                      int page, int scorePart)
{
    context = ResolveScoreContext(context);
    if (GetSyncOffMode() || context == nullptr)
        return 0;
    ScoreHeader* header = FindHeaderOfVersion(context);
    if (MidiLinkIsUpToDate(header, context) == 0) {
        MidiLinkEnsureUpToDate(header, context);
        return 1;
    }
    ResetCursor(context, cursor);
    if (SelectScorePart(context, cursor, scorePart) == 0 ||
        SelectPage(context, cursor, page) == 0 || SelectSystem(context, cursor, system) == 0)
        return 0;
    const int staves = GetStaveCount(context, cursor);
    // The old events of all staves go before the first stave is converted, so that no removal can
    // take out events just written. The last argument marks the system's first stave.
    for (int stave = 0; stave < staves; ++stave) {
        if (SelectStave(context, cursor, stave) == 0)
            continue;
        SystemEventRange range;
        MidiLinkRemoveSystemEvents(header, context, GetCurrentStaffId(context, cursor), system,
                                   page, scorePart, range, stave == 0);
    }
    CEndUpdateScope endUpdate(state, header, context);
    // Entry n tells that stave n takes notes from stave n - 1. With three staves and only entry 2
    // set, the last loop converts stave 1 a second time.
    std::vector<bool> takesNotesFromAbove(static_cast<std::size_t>(staves), false);
    int result = 1;
    for (int stave = 0; stave < staves; ++stave) {
        // Steps even for a stave that is then skipped, and after a failure, to keep in line with
        // the stave count that rebuild() set as the range.
        ProgressStepIt();
        // Placed anew for each stave, as converting the one before may have moved the cursor.
        if (MoveCursorTo(context, cursor, scorePart, page, system, stave, 0, false) == nullptr)
            continue;
        if (const StaveHeader* counts = GetStaveHeader(context, cursor))
            takesNotesFromAbove[static_cast<std::size_t>(stave)] = counts->m_nFromAbove != 0;
        if (result != 0)
            result = RefreshMidiFrom(state, context, cursor, stave, system, page, scorePart, false);
    }
    // Notes a stave lends the staff below take that staff's clef and key,
    // known only now.
    for (int stave = 0; stave + 1 < staves && result != 0; ++stave)
        if (takesNotesFromAbove[static_cast<std::size_t>(stave + 1)])
            RefreshMidiFrom(state, context, cursor, stave, system, page, scorePart, false);
    return result;
}

int RefreshMidiLinkedRange(ConversionState& state, ScoreContext* context, int cursor,
                           ScorePos position, int mode)
{
    context = ResolveScoreContext(context);
    if (GetSyncOffMode() || context == nullptr)
        return 0;
    if (MoveCursorTo(context, cursor, ScorePartOf(position), PageOf(position), SystemOf(position),
                     StaffOf(position), 0, false) == nullptr)
        return 0;
    // The chain is followed each way until a stave reports no neighbour.
    ScorePos previous = 0;
    ScorePos next = 0;
    GlissandoNeighbours(context, cursor, position, previous, next);
    // All bits set is the value that stands for no neighbour.
    const auto none = static_cast<ScorePos>(-1);
    ScorePos first = position;
    for (ScorePos at = previous; at != none;) {
        first = at;
        ScorePos before = none;
        ScorePos after = none;
        GlissandoNeighbours(context, cursor, at, before, after);
        // A stave that names itself as its neighbour would keep this loop going for ever, so the
        // chain ends there; the forward search below has the same stop.
        if (before == first)
            break;
        at = before;
    }
    ScorePos last = position;
    for (ScorePos at = next; at != none;) {
        last = at;
        ScorePos before = none;
        ScorePos after = none;
        GlissandoNeighbours(context, cursor, at, before, after);
        if (after == last)
            break;
        at = after;
    }
    // Without neighbours, first and last are both `position`, and only kLinkedAll still refreshes
    // that single stave.
    if (mode != kLinkedAll && first == last)
        return 1;
    // With staves A, B, C and D in a chain and `position` at C, kLinkedFrom covers C to D,
    // kLinkedUpTo A to C, and kLinkedAll A to D.
    const ScorePos from = mode == kLinkedFrom ? position : first;
    const ScorePos to = mode == kLinkedUpTo ? position : last;
    CWalk walk(state);
    CursorMark place{};
    SaveCursor(context, cursor, place);
    int result = 1;
    for (ScorePos at = from;;) {
        if (RefreshMidiFrom(state, context, cursor, StaffOf(at), SystemOf(at), PageOf(at),
                            ScorePartOf(at), false) == 0) {
            result = 0;
            break;
        }
        // Tested after the refresh, so the stave at `to` is converted as well. The low eight bits
        // do not count: 0x1203 and 0x1207 are the same place here. The step moves `at` itself, and
        // a step that fails also ends the walk.
        if ((at >> 8) == (to >> 8) || StepLinkedPosition(context, cursor, at) == 0)
            break;
    }
    RestoreCursor(context, cursor, place);
    return result;
}

int SetPartNameFromTrack(ScoreContext* context, int cursor, int scorePart, int part,
                         const std::string& name)
{
    context = ResolveScoreContext(context);
    if (GetSyncOffMode() || context == nullptr)
        return 0;
    CursorMark place{};
    SaveCursor(context, cursor, place);
    int result = 0;
    ResetCursor(context, cursor);
    // A score part that cannot be selected leaves the result at 0, and the cursor is put back
    // either way. A name of 200 characters is cut to its first 127; a shorter one goes through
    // whole.
    if (SelectScorePart(context, cursor, scorePart) != 0)
        result =
            SetPartNames(context, cursor, part, name.substr(0, kPartNameLength).c_str(), nullptr);
    RestoreCursor(context, cursor, place);
    return result;
}
