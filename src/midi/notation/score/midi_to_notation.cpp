#include "midi/notation/score/midi_to_notation.h"

#include "editops/note_insertion.h"
#include "editops/signature_alignment.h"
#include "editops/signature_unify.h"
#include "editops/stave_signatures.h"
#include "midi/notation/conversion_options.h"
#include "midi/notation/converted_staves.h"
#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/midi_to_vov_options.h"
#include "midi/notation/score/converted_parts.h"
#include "midi/notation/score/score_skeleton.h"
#include "midi/notation/score/score_tempo.h"
#include "midi/notation/score/staff_writer.h"
#include "midi/notation/score/tempo_marks.h"
#include "midi/notation/score/tied_notes.h"
#include "midi/notation/score/written_score.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "store/midi_link.h"
#include "store/part_midi.h"
#include "store/score_cursor.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace
{

constexpr int kIdsSingleVoice = 49605;
// The score's title field holds 47 characters and its end.
constexpr std::size_t kTitleChars = 47;
// The channels a staff can show: all but the drums'.
constexpr std::uint32_t kNotationChannels = 0xFFFFu & ~(1u << kDrumChannel);
// A whole rest as the empty measures take it.
constexpr std::uint8_t kWholeValue = 2;

// Automatic MIDI refresh off for the run, and on again at its end.
class CSyncOffForRun
{
public:
    CSyncOffForRun() : m_pLink(GetMidiLink()) { set(false); }
    ~CSyncOffForRun() { set(true); }
    CSyncOffForRun(const CSyncOffForRun&) = delete;
    CSyncOffForRun& operator=(const CSyncOffForRun&) = delete;

    void set(bool on)
    {
        if (m_pLink != nullptr)
            m_pLink->EnableMidiSync(on);
    }
    IMidiLink* link() const { return m_pLink; }

private:
    IMidiLink* m_pLink;
};

// The option bits of the score part being written: the signatures written
// one by one are not aligned across the staves (the run aligns every
// system at its end), and the score part is marked as being converted.
constexpr std::uint8_t kOptionConverting = 0x04;
constexpr std::uint8_t kConversionOptions = kOptionConverting | kOptionNoAlign;

// Sets the conversion's option bits on cursor 0's score part; whatever the
// run's end, the score part selected then leaves the no-alignment bit.
class CConvertingScorePart
{
public:
    explicit CConvertingScorePart(ScoreContext* context) : m_pContext(context)
    {
        if (ScorePart* part = selectedPart())
            part->m_bFlags |= kConversionOptions;
    }
    ~CConvertingScorePart() { clear(kOptionNoAlign); }
    CConvertingScorePart(const CConvertingScorePart&) = delete;
    CConvertingScorePart& operator=(const CConvertingScorePart&) = delete;

    void Finish() { clear(kConversionOptions); }

private:
    ScorePart* selectedPart() const
    {
        const ScoreCursor* cursor = GetScoreCursor(m_pContext, kConvCursor);
        return cursor != nullptr ? cursor->m_pScorePart : nullptr;
    }
    void clear(std::uint8_t bits)
    {
        if (ScorePart* part = selectedPart())
            part->m_bFlags = static_cast<std::uint8_t>(part->m_bFlags & ~bits);
    }

    ScoreContext* m_pContext;
};

// Closes the progress display however the run ends.
class CProgressLevel
{
public:
    explicit CProgressLevel(int messageId) { ProgressBegin(messageId, false); }
    ~CProgressLevel() { ProgressEnd(); }
    CProgressLevel(const CProgressLevel&) = delete;
    CProgressLevel& operator=(const CProgressLevel&) = delete;
};

// Whether a staff takes the notes of several channels of one track: one
// voice cannot hold them.
bool hasMultiChannelTrack(const CMidiSequence& sequence, const std::vector<ConvertedStaff>& staves)
{
    for (const ConvertedStaff& staff : staves) {
        const CMidiTrack* track = sequence.GetTrackByNumber(staff.track);
        if (staff.channelFilter == kAllButDrums && track != nullptr &&
            std::popcount(track->GetChannelMask() & kNotationChannels) > 1)
            return true;
    }
    return false;
}

// The options loop, and again while Single Voice meets a track of several
// channels.
bool askOptions(MidiToVovContext& ctx, CMidDoc& doc, IMidiToVovDialog& dialog)
{
    for (;;) {
        if (!AskMidiToVovOptions(ctx, doc, dialog))
            return false;
        if (ctx.singleVoice == 0 ||
            !hasMultiChannelTrack(doc.GetSequence(), ConvertedStaves(doc, ctx.byChannel != 0)))
            return true;
        platform::ShowMessage(kIdsSingleVoice, 0, platform::MsgButtons::Ok,
                              platform::MsgIcon::Error);
    }
}

void copyTitle(ScoreContext* context, const std::string& title)
{
    const std::size_t n = std::min(title.size(), kTitleChars);
    std::memset(context->m_szTitle, 0, sizeof(context->m_szTitle));
    std::memcpy(context->m_szTitle, title.data(), n);
}

int insertWholeRest(ScoreContext* context, SPoint page)
{
    NoteEntry rest;
    rest.m_bValue = kWholeValue;
    rest.m_bNote = false;
    return InsertNoteAt(context, page, rest);
}

// The song held unchanged for the length of stage 1.
class CSongHeld
{
public:
    explicit CSongHeld(MidiToVovContext& ctx) : m_Ctx(ctx) { m_Ctx.songHeld = true; }
    ~CSongHeld()
    {
        m_Ctx.songHeld = false;
        m_Ctx.trackKeys.clear();
    }
    CSongHeld(const CSongHeld&) = delete;
    CSongHeld& operator=(const CSongHeld&) = delete;

private:
    MidiToVovContext& m_Ctx;
};

// Stage 1: every converted staff written, one measure a progress step.
void convertStaves(MidiToVovContext& ctx, const std::vector<ConvertedStaff>& staves)
{
    const CSongHeld held(ctx);
    const CProgressLevel progress(IDS_PROGRESS_MIDI_TO_VOV_1);
    const long long steps =
        static_cast<long long>(ctx.measureCount) * static_cast<long long>(staves.size());
    ProgressSetRange(0, static_cast<int>(std::min<long long>(steps, SHRT_MAX)));
    ProgressSetStep(1);
    for (std::size_t k = 0; k < staves.size(); ++k)
        if (ConvertStaff(ctx, staves[k], static_cast<int>(k)) == 0)
            break;
}

void alignSignatures(CScore& score)
{
    for (int page = 0; page < score.GetPageCount(kConvCursor); ++page) {
        if (score.SelectPage(kConvCursor, page) == 0)
            break;
        for (int system = 0; system < score.GetSystemCount(kConvCursor); ++system) {
            if (score.SelectSystem(kConvCursor, system) == 0 ||
                score.SelectStave(kConvCursor, 0) == 0)
                break;
            AlignSystemSignatures(score.GetContext());
        }
    }
}

} // namespace

int MidiToNotation(ScoreHeader* header, CScore* score, CMidDoc& midiDoc, bool& nothingToConvert)
{
    nothingToConvert = false;
    if (header == nullptr || score == nullptr)
        return 0;
    MidiToVovContext ctx;
    StartMidiToVov(ctx, midiDoc);
    // The run starts from the program's stored choice; the options dialog
    // answers with its own.
    ctx.maxVoices = GetMaxVoices();
    ctx.score = score;
    ctx.context = score->GetContext();
    CSyncOffForRun sync;
    if (!HasNotationChannels(midiDoc)) {
        nothingToConvert = true;
        return 0;
    }
    IMidiToVovDialog* dialog = MidiToVovDialog();
    if (dialog == nullptr || !askOptions(ctx, midiDoc, *dialog))
        return 0;
    if (midiDoc.IsActive()) {
        midiDoc.StopPlayer();
        midiDoc.NotifyMidiControls(0, 12, 0);
    }
    const std::vector<ConvertedStaff> staves = ConvertedStaves(midiDoc, ctx.byChannel != 0);
    ctx.staffCount = static_cast<int>(staves.size());
    if (BuildScoreSkeleton(ctx, *score) == 0)
        return 0;
    ScoreContext* context = score->GetContext();
    CConvertingScorePart converting(context);
    copyTitle(context, midiDoc.GetBaseTitle(false));
    ctx.staffNumber = 0;
    ctx.key = 0;
    ctx.prevNumerator = 0;
    ctx.prevDenominator = 0;

    convertStaves(ctx, staves);

    ImportTempoMarks(midiDoc, *score);
    std::uint32_t tempo = 0;
    midiDoc.GetSequence().GetTempoAt(midiDoc, tempo, 0);
    context->m_nTempo = static_cast<std::int16_t>(TempoBeatsPerMinute(tempo));

    SelectFirstSystem(*score, 0);
    ResetAllMidi(context);
    SetupConvertedParts(ctx, midiDoc, *score, staves);
    if (SystemStaffTable* master = score->GetMasterStaffTable(kConvCursor))
        master->m_nCount = static_cast<std::int16_t>(ctx.staffCount);
    SelectFirstSystem(*score, 0);
    InsertEmptyRests(context, 1, insertWholeRest);

    // Stage 2: the MIDI image of the new score.
    sync.set(true);
    if (IMidiLink* link = sync.link())
        link->RebuildMidi(context, kConvCursor, IDS_PROGRESS_MIDI_TO_VOV_2);
    sync.set(false);

    FinishTiedNotes(ctx);
    sync.set(true);

    SelectFirstSystem(*score, 0);
    converting.Finish();
    alignSignatures(*score);
    SelectFirstSystem(*score, 0);
    return 1;
}
