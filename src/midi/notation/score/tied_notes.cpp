/*
 * Walks the converted score through cursor 0, page by page, system by system and stave by stave,
 * and finishes each stave in place. A stave's stream is first read into chord groups that hold
 * record offsets instead of pointers. Each group then has its rests placed, its marked notes tied
 * and its column laid out again, from the last group to the first. Ties insert records into the
 * stream, so an offset stays good only while the insertions lie behind it; this is why both walks
 * run backwards and why the stream is fetched again for each note.
 */
#include "midi/notation/score/tied_notes.h"

#include "layout/note_column_layout.h"
#include "layout/tie_notes.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/score/written_score.h"
#include "platform/progress.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/stem_walks.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <climits>

namespace
{

// TieNotes directions: below the notes, above them.
constexpr int kTieBelow = 1;
constexpr int kTieAbove = -1;

// The records of one chord group: the stems and the notes of each.
struct ChordGroup {
    int chord = -1;
    std::vector<int> stems;
    std::vector<int> notes;
};

// The chord groups of the stave selected in cursor 0, in stream order.
std::vector<ChordGroup> chordGroups(ScoreContext* context)
{
    std::vector<ChordGroup> groups;
    for (std::uint8_t* object = FirstObject(context, kConvCursor); object != nullptr;
         object = NextObject(context, kConvCursor)) {
        const int type = GetObjectType(object);
        const int offset = GetObjectOffset(context, kConvCursor);
        // A stem or note belongs to the last OT_VRTE record before it; those ahead of the first
        // one have no group and are passed over.
        if (type == OT_VRTE)
            groups.push_back({offset, {}, {}});
        else if (type == OT_STEM && !groups.empty())
            groups.back().stems.push_back(offset);
        else if (type == OT_NOTE && !groups.empty())
            groups.back().notes.push_back(offset);
    }
    return groups;
}

void placeRests(ScoreContext* context, const ChordGroup& group, const MidiToVovContext& ctx)
{
    std::uint8_t* stream = GetObjectStream(context, kConvCursor);
    std::vector<ChordStemBox> stems;
    for (const int stem : group.stems) {
        const StemRecord& record = StemView(stream + stem);
        stems.push_back({record.m_Header.m_rcBox, StemNoteCount(record) != 0});
    }
    PlaceChordRests(stems, ctx.maxVoices, ctx.stepHeight, ctx.staffHeight);
    // Boxes go back by index, so `stems` must keep the order and length of `group.stems`.
    for (std::size_t i = 0; i < stems.size(); ++i)
        StemView(stream + group.stems[i]).m_Header.m_rcBox = stems[i].box;
}

// Ties the marked notes of the group, the last first: a tie's records go in
// right after its note and after its partner, which lie behind every note
// still to be done.
void tieMarkedNotes(CScore& score, const ChordGroup& group)
{
    ScoreContext* context = score.GetContext();
    for (auto it = group.notes.rbegin(); it != group.notes.rend(); ++it) {
        NoteRecord& note = NoteView(GetObjectStream(context, kConvCursor) + *it);
        const std::uint8_t link = note.m_bTies;
        if ((link & kNoteLinked) == 0)
            continue;
        // The link mark shares this byte with the finished note's ties, so it is copied and
        // cleared before the tie is made; a note whose walk fails to start loses its mark and gets
        // no tie.
        note.m_bTies = 0;
        StemWalk first;
        if (first.Init(&score, kConvCursor, *it) == 0)
            continue;
        StemWalk partner;
        // Only exactly 0xC0 curves below; 0x80, or bit 7 with other bits, curves above.
        TieNotes(score, first, partner, link == kNoteLinkedStemUp ? kTieBelow : kTieAbove, nullptr,
                 false);
    }
}

void finishStave(CScore& score, const MidiToVovContext& ctx)
{
    ScoreContext* context = score.GetContext();
    const std::vector<ChordGroup> groups = chordGroups(context);
    // From the last chord back, so that the records a tie adds never move
    // a chord still to be done.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        if (it->stems.size() > 1)
            placeRests(context, *it, ctx);
        tieMarkedNotes(score, *it);
        // Comes last so that the layout works on the moved rests and the added ties.
        LayoutNoteColumn(score, it->chord, kColumnRelayout, kConvCursor, 0);
    }
}

} // namespace

void PlaceChordRests(std::vector<ChordStemBox>& stems, int maxVoices, int stepHeight,
                     int staffHeight)
{
    // A `maxVoices` below 1 counts as 1. Stems past the limit neither move nor affect the others.
    const int count = std::min<int>(static_cast<int>(stems.size()), std::max(1, maxVoices));
    int commonTop = INT_MAX;
    int commonBottom = INT_MIN;
    int lastWithNotes = -1;
    for (int i = 0; i < count; ++i) {
        const ChordStemBox& stem = stems[static_cast<std::size_t>(i)];
        if (!stem.notes)
            continue;
        commonTop = std::min<int>(commonTop, stem.box.top);
        commonBottom = std::max<int>(commonBottom, stem.box.bottom);
        lastWithNotes = i;
    }
    const int half = staffHeight / 2;
    // Runs outwards from the notes, because each rest is set against its neighbour's final box.
    // With steps of 10, a staff of 80 and notes topping out at 100, the nearest rest spans 40 to
    // 80 and the next one -20 to 20.
    for (int i = lastWithNotes - 1; i >= 0; --i) {
        ChordStemBox& rest = stems[static_cast<std::size_t>(i)];
        if (rest.notes)
            continue;
        const SRect& after = stems[static_cast<std::size_t>(i + 1)].box;
        // `commonTop` also keeps the rest above notes of later stems that reach higher than its
        // direct neighbour.
        const int bottom = std::min(commonTop, after.top - 2 * stepHeight);
        rest.box.bottom = ToStoreUnit(bottom);
        rest.box.top = ToStoreUnit(bottom - half);
    }
    // When no stem has notes, stem 0 stays put as the anchor and the others stack below it;
    // `commonBottom` is then still INT_MIN and never wins the maximum.
    for (int i = std::max(lastWithNotes + 1, 1); i < count; ++i) {
        ChordStemBox& rest = stems[static_cast<std::size_t>(i)];
        if (rest.notes)
            continue;
        const SRect& before = stems[static_cast<std::size_t>(i - 1)].box;
        const int top = std::max(before.bottom + 2 * stepHeight, commonBottom);
        rest.box.top = ToStoreUnit(top);
        rest.box.bottom = ToStoreUnit(top + half);
    }
}

int FinishTiedNotes(const MidiToVovContext& ctx)
{
    CScore& score = *ctx.score;
    score.SelectScorePart(kConvCursor, 0);
    ProgressBegin(IDS_PROGRESS_MIDI_TO_VOV_3, false);
    ProgressSetRange(0, std::min(EngineCb_SumMeasures(score.GetContext(), kConvCursor), SHRT_MAX));
    ProgressSetStep(1);
    const SystemStaffTable* master = score.GetMasterStaffTable(kConvCursor);
    for (int page = 0; page < score.GetPageCount(kConvCursor); ++page) {
        if (score.SelectPage(kConvCursor, page) == 0)
            break;
        for (int system = 0; system < score.GetSystemCount(kConvCursor); ++system) {
            if (score.SelectSystem(kConvCursor, system) == 0)
                break;
            SystemStaffTable* table = score.GetStaffTable(kConvCursor);
            // Entries are copied for all kMaxStaves, however many staves the system has, and
            // before its staves are finished; without either table the system keeps its own
            // templates.
            if (table != nullptr && master != nullptr)
                for (int k = 0; k < kMaxStaves; ++k)
                    std::copy(std::begin(master->m_aEntries[k].m_abVoiceTemplates),
                              std::end(master->m_aEntries[k].m_abVoiceTemplates),
                              std::begin(table->m_aEntries[k].m_abVoiceTemplates));
            for (int stave = 0; stave < score.GetStaveCount(kConvCursor); ++stave) {
                ProgressStepIt();
                // A failed selection ends only the loop it stands in, and the result is still 1.
                if (score.SelectStave(kConvCursor, stave) == 0)
                    break;
                finishStave(score, ctx);
            }
        }
    }
    ProgressEnd();
    return 1;
}
