/*
 * Builds a score through the editing operations and turns a score into lists of texts that can be
 * compared. EngravedScore's constructor runs write(), which goes from stave to stave and puts in
 * signatures, barlines, clefs, notes and their marks, and ties the notes last. ScoreOutline walks
 * the records of the staves into items, and OutlineDifferences sets two such outlines side by
 * side. Cursor 0 is the state they share: the helpers work on the stave it has selected, so
 * selectStave has to come before them. Objects go in at page positions, while the boxes of the
 * records are measured from their stave.
 */
#include "engraved_score.h"

#include "dialogs/chord_symbol.h"
#include "editops/clef_edits.h"
#include "editops/key_signatures.h"
#include "editops/note_insertion.h"
#include "editops/note_marks.h"
#include "editops/span_markings.h"
#include "editops/stave_symbols.h"
#include "editops/system_barlines.h"
#include "editops/time_signatures.h"
#include "layout/note_column_layout.h"
#include "layout/slur_layout.h"
#include "layout/symbol_placement.h"
#include "layout/tie_notes.h"
#include "store/obj_cursor.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_walk.h"
#include "store/stem_walks.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace
{

// Room at a system's start for its clef, key and time signature, and at a
// measure's start and end (page units).
constexpr int kSignatureRoom = 330;
// The lead is also where a changed clef goes in, 5 units into the measure and ahead of the first
// event at 90.
constexpr int kMeasureLead = 90;
constexpr int kMeasureTail = 30;
// Staff steps from the bottom line (0) to the top line (8).
constexpr int kSteps = 8;
// Value codes: half, quarter, eighth.
constexpr std::uint8_t kHalf = 3;
constexpr std::uint8_t kQuarter = 4;
constexpr std::uint8_t kEighth = 5;
// Stem kinds the insertion takes: flagged up.
constexpr std::uint8_t kFlaggedUp = 0x09;
constexpr std::uint8_t kSharp = 0x80;
constexpr std::uint8_t kFlat = 0x20;
// Dynamic marks p and mf; the clef codes treble and bass.
constexpr int kPiano = 5;
constexpr int kMezzoForte = 7;
constexpr int kTreble = 1;
constexpr int kBass = 2;
// The marking type of a slur, and its side.
constexpr int kSlurType = 23;
constexpr int kSlurBelow = 1;
// A chord's mark while a slur is laid over it.
constexpr std::uint8_t kChordMarked = 0x01;

// The page y of staff step `step` of the stave.
std::int16_t stepY(const SRect& stave, int step)
{
    // Multiplying before dividing keeps the odd steps, which are the spaces: with top 100 and
    // bottom 180, step 3 gives 180 - 80 * 3 / 8 = 150. Page y grows downwards, so a higher step
    // has a smaller y.
    return std::int16_t(stave.bottom - (stave.bottom - stave.top) * step / kSteps);
}

// One event of a measure: its value, dots, step (-1 a rest) and accidental.
struct Event {
    std::uint8_t value;
    int step;
    std::uint8_t accidental;
};

// The step a measure's last note stands on, and the next measure's first.
int tiedStep(int measure, int stave)
{
    // Steps run from 2 to 6 for measures from 0 on. The first measure asks for measure -1 as well:
    // on stave 0 the remainder is then -1 and the step 1, still on the staff.
    return 2 + (measure + stave) % 5;
}

// The measure's events in 3/4 (first system) or 4/4: the first note where
// the previous measure's last one stands, which is tied into it.
std::vector<Event> measureEvents(bool threeFour, int measure, int stave)
{
    // Even measures get a sharp and odd ones a flat, so neighbouring measures differ and one read
    // back in the wrong place shows up.
    const std::uint8_t accidental = measure % 2 == 0 ? kSharp : kFlat;
    const int first = tiedStep(measure - 1, stave);
    const int last = tiedStep(measure, stave);
    // The values have to fill the measure: 1 + 1/2 + 1/2 + 1 quarters for 3/4, and 2 + 1/2 + 1/2 +
    // 1 for 4/4. Both lists have four events, but the note with the accidental is at index 2 in
    // the first and at index 1 in the second; write() counts on these places when it lays the
    // slur.
    if (threeFour)
        return {{kQuarter, first, 0},
                {kEighth, -1, 0},
                {kEighth, 3 + measure % 3, accidental},
                {kQuarter, last, 0}};
    return {{kHalf, first, 0},
            {kEighth, 2 + measure % 4, accidental},
            {kEighth, -1, 0},
            {kQuarter, last, 0}};
}

void selectStave(CScore& score, int page, int system, int stave)
{
    // The order goes from the outside in, since a page is looked up in the selected part, a system
    // in the selected page and a stave in the selected system. A select that returns 0 has found
    // nothing.
    ASSERT_NE(score.SelectScorePart(0, 0), 0);
    ASSERT_NE(score.SelectPage(0, page), 0);
    ASSERT_NE(score.SelectSystem(0, system), 0);
    ASSERT_NE(score.SelectStave(0, stave), 0);
}

SRect staveRect(CScore& score)
{
    SRect rect{};
    score.GetStaveRect(0, rect);
    return rect;
}

// The page x where measure `m` of a system starts and ends.
int measureLeft(const SRect& stave, int measures, int m)
{
    // The width is rounded down, so the last measure may end a few units short of the stave. With
    // left 100, right 1930 and 3 measures the width is 1500 / 3 = 500, and measure 1 starts at 100
    // + 330 + 500 = 930. Passing m equal to `measures` gives the end of the last measure.
    const int width = (stave.right - stave.left - kSignatureRoom) / measures;
    return stave.left + kSignatureRoom + m * width;
}

// The records of cursor 0's stave, in order.
void forEachRecord(CScore& score, const std::function<void(std::uint8_t* record)>& visit)
{
    ForEachRecordInBlock(GetScoreCursor(score.GetContext(), 0)->m_pStave, visit);
}

// The offset of the stave's chord nearest to the page x.
int chordOffsetAt(CScore& score, int x)
{
    const std::uint8_t* stream = GetObjectStream(score.GetContext(), 0);
    // -1 stands for no chord found yet and is also the result for a stave without chords; the
    // callers check for it.
    int best = -1;
    int distance = 0;
    forEachRecord(score, [&](std::uint8_t* record) {
        if (std::memcmp(record, "vrte", 4) != 0)
            return;
        // A chord's box counts from the stave's left edge, so that edge is added before the
        // comparison with the page x. The strict comparison below lets the earlier of two equally
        // near chords win.
        const int d = std::abs(ChordView(record).m_Header.m_rcBox.left + staveRect(score).left - x);
        if (best < 0 || d < distance) {
            best = int(record - stream);
            distance = d;
        }
    });
    return best;
}

void addSlur(CScore& score, int fromX, int toX, const SRect& stave)
{
    std::uint8_t* stream = GetObjectStream(score.GetContext(), 0);
    const int first = chordOffsetAt(score, fromX);
    const int last = chordOffsetAt(score, toX);
    ASSERT_GE(first, 0);
    ASSERT_GE(last, 0);
    // The two end chords carry the mark just for the length of the AddMarking call. If both x fall
    // to the same chord, it is simply marked once.
    ChordView(stream + first).m_Header.m_bFlags |= kChordMarked;
    ChordView(stream + last).m_Header.m_bFlags |= kChordMarked;
    const SRect span{std::int16_t(fromX - 10), stave.top, std::int16_t(toX + 30), stave.bottom};
    const int pair = AddMarking(score.GetContext(), span, kSlurType, 0, false, false, false);
    // The marks are taken off by a new walk over the stave and not through `first` and `last`,
    // because a record added to the stream can shift the ones behind it. This happens before the
    // result is checked, so that a failed slur leaves no chord marked.
    forEachRecord(score, [](std::uint8_t* record) {
        if (std::memcmp(record, "vrte", 4) == 0)
            ChordView(record).m_Header.m_bFlags &= std::uint8_t(~kChordMarked);
    });
    ASSERT_GE(pair, 0) << "no slur from " << fromX << " to " << toX;
    // AddMarking packs two numbers into one int, the first in the low 16 bits and the second in
    // the high ones: 0x00500030 is handed on as 0x30 and 0x50. A negative result means failure and
    // must not be unpacked, hence the check above.
    ASSERT_GE(LayoutSlur(score, pair & 0xFFFF, (pair >> 16) & 0xFFFF, kSlurBelow, nullptr, nullptr),
              0);
}

void addChordSymbol(CScore& score, int x, const SRect& stave, int measure)
{
    // Half a stave's height above the top line: with top 100 and bottom 180 the symbol goes in at
    // y = 60.
    const std::int16_t y = std::int16_t(stave.top - (stave.bottom - stave.top) / 2);
    const int offset = CObjCursor(&score, 0, -1)
                           .InsertAt(LRect{x, y, x, y}, ObjTag("guch"), sizeof(ChordDiagramRecord));
    ASSERT_GE(offset, 0);
    // The stream is asked for only after the insertion, and the record is reached through the
    // offset that InsertAt returned. A pointer taken earlier might no longer fit the stream.
    GuitarChord& chord = ChordDiagramView(GetObjectStream(score.GetContext(), 0) + offset).m_Chord;
    ClearDiagram(chord);
    // C, G7, Am, F/C ...: root letters C..B are 1..7.
    const std::uint8_t roots[] = {1, 5, 6, 4};
    const char* tonalities[] = {"", "", "m", ""};
    const char* extensions[] = {"", "7", "", ""};
    // Four symbols take turns by measure number: measure 6 gives k = 2, which is root 6 with "m",
    // an Am. Only k = 3 has a bass note, root 1, so F over C.
    const int k = measure % 4;
    SetLabel(chord, roots[k], k == 3 ? 1 : 0, tonalities[k], extensions[k], "");
    PlaceChordDiagram(score, 0, offset, x, true, true);
}

// A tie waiting for its second note: where its first note stands.
struct TieStart {
    int page;
    int system;
    int stave;
    // The page x at which the note was put in. The height is kept as a staff step, not as a y, and
    // tieFrom turns it back into a y from the stave's rectangle at that time.
    int x;
    int step;
};

void tieFrom(CScore& score, const SRect& stave, int x, int step)
{
    StemWalk first;
    // The note is found by its page position alone, so x and step must be those it was inserted
    // with.
    ASSERT_NE(first.InitAt(&score, 0, x, stepY(stave, step)), 0)
        << "no note at " << x << " step " << step;
    StemWalk partner;
    // Only the first note is looked up here; the partner walk goes in without a position. The
    // result has to be exactly 1, as any other value counts as no tie.
    ASSERT_EQ(TieNotes(score, first, partner, 0, nullptr, false), 1)
        << "no tie from " << x << " step " << step;
}

} // namespace

// `doc` is declared before `shape` and therefore built first, so its settings have to come from
// the parameter: `shape` holds nothing yet at that point.
EngravedScore::EngravedScore(EngravedShape given)
    : doc(LayoutSettings(1, kSystemTypeSolo, given.nStaves, given.nSystems)), shape(given)
{
    // The ASSERT macros of gtest return from the function they stand in, which a constructor does
    // not allow. The work is therefore done in a void member.
    write();
}

void EngravedScore::write()
{
    // The systems the page does not hold go onto pages of their own, as
    // after any structural command.
    ASSERT_EQ(doc.Transaction([](CScoreCore&) {}), 1);
    CScore& score = Score();
    ScoreContext* context = score.GetContext();
    InstrumentTemplateTable& templates = context->m_Templates;
    score.SelectScorePart(0, 0);
    SystemStaffTable* master = score.GetMasterStaffTable(0);
    ASSERT_NE(master, nullptr);
    if (!shape.bTemplates) {
        templates.m_awHeader[0] = 0;
        for (int k = 0; k < master->m_nCount; ++k)
            std::fill(std::begin(master->m_aEntries[k].m_abVoiceTemplates),
                      std::end(master->m_aEntries[k].m_abVoiceTemplates), 0);
    } else {
        // The first staff's part a violin of a template of its own, the
        // others pianos, in the master table and every system's.
        const int violin = AddInstrumentTemplate(templates);
        ASSERT_GE(violin, 0);
        std::strcpy(templates.m_aEntries[violin].m_szName, "Violin");
        templates.m_aEntries[violin].m_nProgram = std::int16_t(shape.nProgram);
        // Only entry 0, the first staff, is changed, but in all its voice slots. The other staves
        // keep the templates the new document gave them.
        const auto give = [&](SystemStaffTable& table) {
            std::fill(std::begin(table.m_aEntries[0].m_abVoiceTemplates),
                      std::end(table.m_aEntries[0].m_abVoiceTemplates), std::uint8_t(violin));
        };
        give(*master);
        // The part names its template apart from the staff's voices, and StaffInstruments reports
        // both, so both are set to the new one.
        score.GetContext()->m_aCursors[0].m_pScorePart->m_aParts[0].m_nTemplate =
            std::int16_t(violin);
        // The loops need no counts, since a select past the last page or system returns 0 and ends
        // them.
        for (int page = 0; score.SelectPage(0, page) != 0; ++page)
            for (int system = 0; score.SelectSystem(0, system) != 0; ++system)
                give(*score.GetStaffTable(0));
        // The walk above ended on selects that failed, so the part is selected again before the
        // pages are counted.
        score.SelectScorePart(0, 0);
    }
    const int pages = score.GetPageCount(0);
    // The total has to be known before any note goes in, because only the last measure of the last
    // system is left without a tie.
    int totalSystems = 0;
    for (int page = 0; page < pages; ++page) {
        score.SelectPage(0, page);
        totalSystems += score.GetSystemCount(0);
    }
    // Every measure's last note is tied to the next measure's first, once
    // every note is in: the last measure of a system ties into the next.
    std::vector<TieStart> ties;
    // The number of the system's first measure, counted through the whole score and raised after
    // all staves of a system are done. With 3 measures a system, the third system holds 6, 7 and
    // 8. Since tiedStep works from this number, the steps of a tie agree across systems and pages
    // as well.
    int measure = 0;
    int systemNumber = 0;
    for (int page = 0; page < pages; ++page) {
        score.SelectPage(0, page);
        const int systems = score.GetSystemCount(0);
        for (int system = 0; system < systems; ++system, ++systemNumber) {
            const bool first = systemNumber == 0;
            const bool threeFour = first;
            // The signatures: a key of one sharp on every system, a time on
            // the first and the change on the second.
            for (int stave = 0; stave < shape.nStaves; ++stave) {
                selectStave(score, page, system, stave);
                const SRect rect = staveRect(score);
                ASSERT_GE(InsertKeySignatureAt(context, 110, kKeySharps, 1), 0);
                // The time signature is put in once for a system, on the pass over the last stave,
                // when every stave already has its key. System 0 gets 3/4, system 1 gets 4/4, and
                // later systems get none.
                if (stave + 1 == shape.nStaves && (first || systemNumber == 1)) {
                    ASSERT_GE(InsertTimeSignatureAt(context,
                                                    SPoint{std::int16_t(rect.left + 220), rect.top},
                                                    first ? 3 : 4, 4, 0),
                              0);
                }
            }
            selectStave(score, page, system, 0);
            const SRect top = staveRect(score);
            // Barlines are inserted from the top stave only, once for a system, and before any
            // note. Each stands 5 units before the next measure's start; the last one closes the
            // system's last measure in the same way.
            for (int m = 0; m < shape.nMeasures; ++m)
                ASSERT_GE(
                    InsertBarlineAt(
                        context,
                        SPoint{std::int16_t(measureLeft(top, shape.nMeasures, m + 1) - 5), top.top},
                        kBarlineSingle),
                    0);
            for (int stave = 0; stave < shape.nStaves; ++stave) {
                selectStave(score, page, system, stave);
                const SRect rect = staveRect(score);
                // A treble clef in the bass staff's second system, and the
                // bass clef back in its third.
                if (stave == 1 && (systemNumber == 1 || systemNumber == 2)) {
                    // Just behind the system's first barline: that one stands 5 units before the
                    // start of measure 1, the clef 5 units after it.
                    const SPoint at{std::int16_t(measureLeft(rect, shape.nMeasures, 1) + 5),
                                    rect.top};
                    ASSERT_GE(InsertClefAt(context, at, systemNumber == 1 ? kTreble : kBass), 0);
                }
                for (int m = 0; m < shape.nMeasures; ++m) {
                    const int left = measureLeft(rect, shape.nMeasures, m);
                    const int right = measureLeft(rect, shape.nMeasures, m + 1) - kMeasureTail;
                    const int number = measure + m;
                    const std::vector<Event> events = measureEvents(threeFour, number, stave);
                    // The events share what is left between lead and tail. A measure 500 wide
                    // leaves 500 - 30 - 90 = 380, so four events stand 95 apart, at 90, 185, 280
                    // and 375 from its start.
                    const int step = (right - left - kMeasureLead) / int(events.size());
                    std::vector<int> xs;
                    for (std::size_t e = 0; e < events.size(); ++e) {
                        const int x = left + kMeasureLead + int(e) * step;
                        xs.push_back(x);
                        NoteEntry entry;
                        entry.m_bValue = events[e].value;
                        entry.m_bNote = events[e].step >= 0;
                        // Value codes grow as notes get shorter, so this picks eighths and
                        // anything shorter. Longer notes and all rests go in with no flags.
                        entry.m_bFlags =
                            events[e].value >= kEighth && entry.m_bNote ? kFlaggedUp : 0;
                        // A rest's step of -1 is only a sign and would lie below the staff, so a
                        // rest goes in at step 4, the middle line.
                        const SPoint point{std::int16_t(x),
                                           stepY(rect, entry.m_bNote ? events[e].step : 4)};
                        ASSERT_GE(InsertNoteAt(context, point, entry), 0)
                            << "no event at " << x << " in measure " << number;
                        // The accidental is set at the very point where the note went in, and the
                        // column is then laid out again with the accidental in it.
                        if (events[e].accidental != 0) {
                            ASSERT_EQ(
                                SetNoteMarkAt(context, point, NMK_ACCIDENTAL, events[e].accidental),
                                1);
                            LayoutNoteColumn(score, GetCurrentChord(context, 0), kColumnRelayout, 0,
                                             0);
                        }
                    }
                    // The score's last notes have nothing to be tied to.
                    if (systemNumber + 1 < totalSystems || m + 1 < shape.nMeasures)
                        ties.push_back({page, system, stave, xs.back(), tiedStep(number, stave)});
                    // A dynamic under the first event and a chord symbol
                    // over it; a slur from the accidental to the last note.
                    const int dynamic = InsertDynamicsAt(
                        context, SPoint{std::int16_t(xs[0]), std::int16_t(rect.bottom + 80)},
                        number % 2 == 0 ? kMezzoForte : kPiano);
                    ASSERT_GE(dynamic, 0);
                    PlaceDynamicsMark(score, dynamic);
                    addChordSymbol(score, xs[0], rect, number);
                    // The start index follows the lists in measureEvents, where the note with the
                    // accidental is third in 3/4 and second in 4/4. If those lists change, this
                    // index has to change with them.
                    addSlur(score, xs[threeFour ? 2 : 1], xs.back(), rect);
                }
            }
            measure += shape.nMeasures;
        }
    }
    for (const TieStart& tie : ties) {
        // The loop above left the cursor on the last stave, so each tie selects the stave of its
        // own first note.
        selectStave(score, tie.page, tie.system, tie.stave);
        tieFrom(score, staveRect(score), tie.x, tie.step);
    }
    score.SelectScorePart(0, 0);
}

std::vector<StaveOutline> ScoreOutline(CScore& score)
{
    std::vector<StaveOutline> outline;
    ScoreContext* context = score.GetContext();
    score.SelectScorePart(0, 0);
    for (int page = 0; score.SelectPage(0, page) != 0; ++page)
        for (int system = 0; score.SelectSystem(0, system) != 0; ++system)
            for (int stave = 0; score.SelectStave(0, stave) != 0; ++stave) {
                StaveOutline& out = outline.emplace_back();
                out.nPage = page;
                out.nSystem = system;
                out.nStave = stave;
                std::uint8_t* block = GetScoreCursor(context, 0)->m_pStave;
                // These variables follow the walk through one stave. `chord` counts within the
                // measure and is -1 until the first chord; `measureX` is the left of the last
                // barline, or 0, the stave's edge, before there is one.
                int measure = 0;
                int measureX = 0;
                int chord = -1; // the chord's number in its measure
                int chordX = 0;
                // The lambda refers to the running variables, so an item gets the measure and
                // start that hold when its record is met. After a barline at 830, a chord at 925
                // becomes "m1 chord #0" with x = 95.
                const auto add = [&](std::string what, int x, int y, bool placed) {
                    out.aItems.push_back(
                        {"m" + std::to_string(measure) + " " + what, x - measureX, y, placed});
                };
                // A mark's chord: the stave's chord (counted from its
                // first) nearest to the mark's x.
                std::vector<int> chords;
                // The chords are gathered in a pass of their own, because a mark may come before
                // its chord in the stream.
                ForEachRecordInBlock(block, [&](std::uint8_t* record) {
                    if (std::memcmp(record, "vrte", 4) == 0)
                        chords.push_back(ChordView(record).m_Header.m_rcBox.left);
                });
                // The result counts through the whole stave, unlike the "#" numbers, which start
                // again in every measure. Of two equally near chords the earlier is taken, and a
                // stave without chords gives -1.
                const auto nearestChord = [&](int x) {
                    int best = -1;
                    for (std::size_t i = 0; i < chords.size(); ++i)
                        if (best < 0 ||
                            std::abs(chords[i] - x) < std::abs(chords[std::size_t(best)] - x))
                            best = int(i);
                    return best;
                };
                ForEachRecordInBlock(block, [&](std::uint8_t* record) {
                    const SRect& box = RecordView<VovObject>(record).m_rcBox;
                    if (std::memcmp(record, "barl", 4) == 0) {
                        add("barline " + std::to_string(BarlineView(record).m_bKind), box.left, 0,
                            false);
                        // Counted up after the barline is added, so a barline belongs to the
                        // measure it closes.
                        ++measure;
                        measureX = box.left;
                        chord = -1;
                    } else if (std::memcmp(record, "vrte", 4) == 0) {
                        ++chord;
                        chordX = box.left;
                        add("chord #" + std::to_string(chord), box.left, 0, true);
                    } else if (std::memcmp(record, "stem", 4) == 0) {
                        // A stem without notes is a rest. The mask 0x8F keeps the low four bits
                        // and the top bit of the value, so 0x94 is shown as 132, that is 0x84; a
                        // difference in the other bits goes unreported.
                        const StemRecord& stem = StemView(record);
                        add("#" + std::to_string(chord) +
                                (StemNoteCount(stem) == 0 ? " rest" : " stem") + " value " +
                                std::to_string(stem.m_bValue & 0x8F) + " dots " +
                                std::to_string(stem.m_bDots & 0x0F),
                            box.left, 0, false);
                    } else if (std::memcmp(record, "not~", 4) == 0) {
                        // A head is told apart by its chord's number, so its text relies on the
                        // chord's record coming first. std::hex is set last and in a stream used
                        // for this one note, so only the tie byte is in hexadecimal.
                        const NoteRecord& note = NoteView(record);
                        std::ostringstream text;
                        text << "#" << chord << " head " << int(note.m_bPosition) << " accidental "
                             << int(note.m_bAccidental) << " tie " << std::hex << int(note.m_bTies);
                        add(text.str(), chordX, 0, false);
                    } else if (std::memcmp(record, "clef", 4) == 0) {
                        add("clef " + std::to_string(ClefView(record).m_bClef & 0x7F), box.left, 0,
                            false);
                    } else if (std::memcmp(record, "kysg", 4) == 0) {
                        const KeySignatureRecord& key = KeySignatureView(record);
                        add("key " + std::to_string(key.m_bCount) + " of " +
                                std::to_string(key.m_bKind),
                            box.left, 0, false);
                    } else if (std::memcmp(record, "tmsg", 4) == 0) {
                        const TimeSignatureRecord& time = TimeSignatureView(record);
                        add("time " + std::to_string(time.m_bNumerator) + "/" +
                                std::to_string(time.m_bDenominator),
                            box.left, 0, false);
                    } else if (std::memcmp(record, "dyns", 4) == 0) {
                        // Dynamics and chord symbols are compared by their place as well as their
                        // text, so they pass the top of the box and true. Signatures, barlines and
                        // heads are compared by text alone.
                        const int near = nearestChord(box.left);
                        add("dynamic " + std::to_string(DynamicView(record).m_bMark) +
                                " at chord " + std::to_string(near),
                            box.left, box.top, true);
                    } else if (std::memcmp(record, "guch", 4) == 0) {
                        const GuitarChord& symbol = ChordDiagramView(record).m_Chord;
                        add("chord symbol " + ComposeLabel(symbol, 0) + " at chord " +
                                std::to_string(nearestChord(box.left)),
                            box.left, box.top, true);
                    } else if (std::memcmp(record, "slur", 4) == 0) {
                        // The text names no chord and the place is not compared, so a slur or tie
                        // counts only through the measure in which it starts or ends.
                        add("slur", box.left, 0, false);
                    } else if (std::memcmp(record, "slu-", 4) == 0) {
                        add("slur end", box.left, 0, false);
                    } else if (std::memcmp(record, "tieb", 4) == 0) {
                        add("tie", box.left, 0, false);
                    } else if (std::memcmp(record, "tie-", 4) == 0) {
                        add("tie end", box.left, 0, false);
                    }
                });
                // Within a measure the stream's order of chords and marks
                // at one x is the insertion's: the items are compared as a
                // set, each measure's in the order of their texts.
                std::stable_sort(out.aItems.begin(), out.aItems.end(),
                                 [](const OutlineItem& a, const OutlineItem& b) {
                                     // Texts are compared letter by letter, so "m10" comes before
                                     // "m2". That does no harm, as both outlines are sorted alike.
                                     // Items with equal texts keep the stream's order, which
                                     // decides whose positions are compared.
                                     return a.strWhat < b.strWhat;
                                 });
            }
    score.SelectScorePart(0, 0);
    return outline;
}

std::vector<std::string> StaffInstruments(CScore& score)
{
    std::vector<std::string> instruments;
    score.SelectScorePart(0, 0);
    const SystemStaffTable* master = score.GetMasterStaffTable(0);
    const InstrumentTemplateTable& templates = score.GetContext()->m_Templates;
    const ScorePart* part = score.GetContext()->m_aCursors[0].m_pScorePart;
    // An index outside the table gives "no template", and so does the -1 passed below when there
    // is no part. A violin staff reads "Violin program 40, part Violin program 40"; a missing
    // master table gives an empty list.
    const auto named = [&](int t) {
        return t >= 0 && t < GetTemplateCount(templates)
                   ? std::string(templates.m_aEntries[t].m_szName) + " program " +
                         std::to_string(templates.m_aEntries[t].m_nProgram)
                   : std::string("no template");
    };
    // What the staff plays (its first voice's template) and what its part
    // is named after.
    for (int k = 0; master != nullptr && k < master->m_nCount; ++k)
        instruments.push_back(named(master->m_aEntries[k].m_abVoiceTemplates[0]) + ", part " +
                              named(part != nullptr ? part->m_aParts[k].m_nTemplate : -1));
    return instruments;
}

std::vector<std::string> OutlineDifferences(const std::vector<StaveOutline>& before,
                                            const std::vector<StaveOutline>& after, int slack)
{
    std::vector<std::string> differences;
    // A different number of staves is reported once, and the staves that both outlines have are
    // still compared.
    if (before.size() != after.size())
        differences.push_back(std::to_string(before.size()) + " staves came back as " +
                              std::to_string(after.size()));
    for (std::size_t s = 0; s < std::min(before.size(), after.size()); ++s) {
        const StaveOutline& a = before[s];
        const StaveOutline& b = after[s];
        const std::string where = "page " + std::to_string(a.nPage) + " system " +
                                  std::to_string(a.nSystem) + " stave " + std::to_string(a.nStave) +
                                  ": ";
        // The longer list sets the count, so items missing at the end of either side appear as
        // "(nothing)".
        const std::size_t n = std::max(a.aItems.size(), b.aItems.size());
        for (std::size_t i = 0; i < n; ++i) {
            const std::string was = i < a.aItems.size() ? a.aItems[i].strWhat : "(nothing)";
            const std::string is = i < b.aItems.size() ? b.aItems[i].strWhat : "(nothing)";
            if (was != is) {
                std::string both;
                // Up to six pairs from the first difference on are shown, with "-" where one side
                // has run out, which helps to tell a lost item from a changed one.
                for (std::size_t k = i; k < n && k < i + 6; ++k)
                    both += "\n      " + (k < a.aItems.size() ? a.aItems[k].strWhat : "-") + " | " +
                            (k < b.aItems.size() ? b.aItems[k].strWhat : "-");
                differences.push_back(where + "\"" + was + "\" came back as \"" + is + "\"" + both);
                break; // the rest of the stave follows from the first difference
            }
            // Both lists have an item i here: if one had ended, its "(nothing)" would have
            // differed from the other's text and left the loop.
            const OutlineItem& x = a.aItems[i];
            const OutlineItem& y = b.aItems[i];
            // The limit itself is allowed: with a slack of 3 a shift of 3 passes and one of 4 is
            // reported. A shifted item does not end the loop, so every one in the stave is listed.
            if (x.bPlaced && (std::abs(x.nX - y.nX) > slack || std::abs(x.nY - y.nY) > slack))
                differences.push_back(where + "\"" + was + "\" at (" + std::to_string(x.nX) + ", " +
                                      std::to_string(x.nY) + ") came back at (" +
                                      std::to_string(y.nX) + ", " + std::to_string(y.nY) + ")");
        }
    }
    return differences;
}
