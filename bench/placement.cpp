// Symbol placement and beam group layout over a full page.
//
// A page of 12 staves, each with a clef, a key and a time signature, 50
// chords of one stem (150 beam groups of the page's 600 chords), 10
// barlines, ties (40 on the page), tuplets over three beamed stems (20),
// dynamics, fingerings, a trill and a metronome mark. One pass re-places
// every record and lays out every beam group. Target in release on one
// core: at most 5 ms a pass (2.5 ms of CPU time measured).

#include "bench_host.h"
#include "bench_score.h"
#include "bench_target.h"
#include "layout/beam_group_layout.h"
#include "layout/symbol_placement.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/text_styles.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace
{

constexpr int kStaves = 12;
constexpr int kChords = 50;
constexpr int kBarlines = 10;
constexpr int kChordWidth = 40;
constexpr int kStaveHeight = 80;
// Measured from the top of one stave to the top of the next, so 180 - 80 leaves 100 units clear
// between staves. The last stave runs from 2080 to 2160, inside the system's bottom of 2260.
constexpr int kStaveGap = 180;

// One page built once and then placed over and over. Cursor 0 of the context is the shared state:
// the constructor, fillStave and placeStave all work on the stave it selects.
struct PlacementPage {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::unique_ptr<CBenchHost> host;

    PlacementPage()
    {
        // The order matters: the context is started from the header, the host is made from both,
        // and the page, system and staves are inserted through the context.
        header = NewScoreHeader();
        context = StartBenchScore(header);
        host = std::make_unique<CBenchHost>(header, context);
        InsertPage(header, context, kSelectNext);
        InsertSystem(header, context, kSelectNext,
                     {100, 100, 2380, static_cast<std::int16_t>(100 + kStaves * kStaveGap)});
        // Each stave is filled straight after its insertion, while cursor 0 is still on it.
        for (int n = 0; n < kStaves; ++n) {
            const auto top = static_cast<std::int16_t>(100 + n * kStaveGap);
            InsertStave(context, kSelectNext,
                        {100, top, 2380, static_cast<std::int16_t>(top + kStaveHeight)});
            FirstObject(context, 0);
            fillStave(n);
        }
    }
    ~PlacementPage() { CloseJournal(header); }
    // The destructor closes the journal of a header held by plain pointer; a copy would close the
    // same one again.
    PlacementPage(const PlacementPage&) = delete;
    PlacementPage& operator=(const PlacementPage&) = delete;

    // Moves to the last record first, so that records follow one another in the order of the
    // calls, which placeStave relies on. Callers write a record's fields before they call add
    // again.
    std::uint8_t* add(int type, int x, int width = 20)
    {
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        // Part records get no box, so x and width go unused for them: the beam and tuplet parts
        // below keep their own fields from byte 8, where the beam and tuplet heads start theirs at
        // byte 16.
        if (!IsPartTag(g_VovObjTypes[type].m_szTag))
            reinterpret_cast<VovObject*>(record)->m_rcBox = {
                static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + width), 30};
        return record;
    }
    static void setWord(std::uint8_t* record, int index, int value)
    {
        // Values are cut to 16 bits and copied bytewise, so the index needs no alignment.
        const auto v = static_cast<std::int16_t>(value);
        std::memcpy(record + index, &v, 2);
    }

    void fillStave(int n)
    {
        add(OT_CLEF, 10)[16] = 1;
        std::uint8_t* key = add(OT_KYSG, 40);
        key[20] = 16;
        key[21] = 2;
        key[22] = 1;
        add(OT_TMSG, 80);
        // Staves 0..5 hold 13 beam groups (12 of four chords, one of two),
        // the others 12 and two chords alone: 150 groups on the page.
        const int grouped = n < 6 ? kChords : kChords - 2;
        // Ties: 4 staves of 4 and 8 of 3 make 40. Tuplets: 8 staves of 2 and 4 of 1 make 20.
        const int ties = n < 4 ? 4 : 3;
        const int tuplets = n < 8 ? 2 : 1;
        int barline = 0;
        std::int16_t id = 1;
        for (int c = 0; c < kChords; ++c) {
            const int x = 140 + c * kChordWidth;
            // Chords 5, 10 and so on to 45 get a barline before them, nine in all; the tenth
            // closes the stave after the loop. The first holds the numbers 1 and 2, the ninth 9
            // and 10.
            if (c > 0 && c % 5 == 0 && barline < kBarlines) {
                std::uint8_t* line = add(OT_BARL, x - 10, 2);
                setWord(line, 18, ++barline);
                setWord(line, 20, barline + 1);
                line[22] = 129;
            }
            add(OT_VRTE, x, 12)[16] = 1;
            std::uint8_t* stem = add(OT_STEM, x, 10);
            const int inGroup = c % 4;
            // Chords 48 and 49 are what is left after twelve groups of four.
            const int groupSize = c >= 48 ? 2 : 4;
            const bool beamed = c < grouped;
            stem[16] = 8;
            stem[18] = static_cast<std::uint8_t>(kStemUp | 0x10 | (beamed ? kStemBeamed : 0));
            if (beamed) {
                // 0x10 marks a stem with a neighbour before it in the group, 0x01 one with a
                // neighbour after it: a group of four gets 0x01, 0x11, 0x11, 0x10, a pair 0x01,
                // 0x10.
                stem[20] = static_cast<std::uint8_t>((inGroup > 0 ? 0x10 : 0) |
                                                     (inGroup + 1 < groupSize ? 0x01 : 0));
                // The first stem carries the beam record, the later ones a part with the same id
                // and their place in the group. Ids start at 2 on each stave.
                if (inGroup == 0) {
                    std::uint8_t* beam = add(OT_BEAM, x, 0);
                    setWord(beam, 16, ++id);
                    beam[18] = static_cast<std::uint8_t>(groupSize);
                    beam[19] = 2;
                } else {
                    std::uint8_t* part = add(OT_BEAM_PART, x);
                    setWord(part, 8, id);
                    part[10] = static_cast<std::uint8_t>(groupSize);
                    part[11] = static_cast<std::uint8_t>(inGroup);
                }
            }
            // A triplet over the first three stems of groups 1 and 5.
            const int group = c / 4;
            // That is chords 4 to 6 and 20 to 22; the fourth stem of the beam group stays outside.
            // The ids 501 and 505 keep clear of the beam ids, which end at 14.
            if ((group == 1 || (group == 5 && tuplets > 1)) && inGroup < 3) {
                if (inGroup == 0) {
                    std::uint8_t* tuplet = add(OT_TUPL, x, 0);
                    setWord(tuplet, 16, 500 + group);
                    tuplet[18] = 3;
                } else {
                    std::uint8_t* part = add(OT_TUPL_PART, x);
                    setWord(part, 8, 500 + group);
                    part[10] = 3;
                    part[11] = static_cast<std::uint8_t>(inGroup);
                }
            }
            // Runs through 13 values, 126 to 138, in leaps: 126, 131, 136, 128 for the first four
            // chords.
            add(OT_NOTE, x)[9] = static_cast<std::uint8_t>(126 + (c * 5) % 13);
            // Chords 3, 15, 27 and, on staves with four ties, 39. The end is stored right behind
            // its tie, before the next chord, and shares its id, 903 for chord 3.
            if (c % 12 == 3 && c / 12 < ties) {
                setWord(add(OT_TIEB, x, 30), 16, 900 + c);
                setWord(add(OT_TIE_END, x + kChordWidth, 10), 16, 900 + c);
            }
            if (c % 10 == 7)
                add(OT_DYNS, x, 10)[16] = static_cast<std::uint8_t>(c % 2 == 0 ? 5 : 11);
            if (c % 10 == 2)
                add(OT_FING, x, 10)[16] = static_cast<std::uint8_t>(1 + c % 10);
        }
        std::uint8_t* last = add(OT_BARL, 140 + kChords * kChordWidth, 2);
        setWord(last, 18, ++barline);
        setWord(last, 20, barline + 1);
        last[22] = 130;
        add(OT_TEMK, 200);
        setWord(add(OT_TRIL, 600, 80), 16, 77);
        // Starts where the trill's box ends, 600 + 80, and pairs with it by the id 77.
        setWord(add(OT_TRIL_END, 680, 10), 16, 77);
    }

    // Every record of the stave re-placed and every beam group laid out.
    int placeStave()
    {
        // Counts the calls that return zero or more. Stems, ties and trill starts are only
        // remembered, for the record that completes them.
        int placed = 0;
        int stem = -1;
        int tieStart = -1;
        int trill = -1;
        std::vector<std::pair<int, int>> records;
        const std::uint8_t* stream = GetObjectStream(context, 0);
        // The last object is itself a record's offset, hence the inclusive bound. Byte 4 holds the
        // record's size and is the step, so it must not be zero.
        for (int at = 0; at <= GetStaveHeader(context, 0)->m_nLastObject; at += stream[at + 4])
            records.emplace_back(GetObjectType(stream + at), at);
        // The offsets and the stream pointer were taken before the first placing call, so they
        // hold only as long as no call here adds, removes or moves a record.
        for (const auto& [type, at] : records) {
            const int x = reinterpret_cast<const VovObject*>(stream + at)->m_rcBox.left;
            switch (type) {
            case OT_CLEF:
                placed += PlaceObjectGlyph(*host, at, x, 0) >= 0;
                break;
            case OT_KYSG:
                placed += PlaceKeySignature(*host, at, x, 0) >= 0;
                break;
            case OT_TMSG:
                placed += PlaceTimeSignature(*host, at, x, 0) >= 0;
                break;
            case OT_BARL:
                placed += PlaceBarline(*host, at) >= 0;
                break;
            case OT_STEM:
                stem = at;
                break;
            case OT_BEAM:
                // The group is laid out from its first stem, not from the beam record: fillStave
                // stores the beam directly after that stem, so the stem last seen is the right
                // one.
                placed += LayoutBeamGroup(*host, stem, kBeamLayoutPlain, 0) >= 0;
                break;
            case OT_TUPL:
                placed += LayoutTuplet(*host, at) >= 0;
                break;
            case OT_TIEB:
                tieStart = at;
                break;
            case OT_TIE_END:
                placed += LayoutTie(*host, tieStart, at, 100 + x, 140, 140 + x, true) >= 0;
                break;
            case OT_DYNS:
                placed += PlaceDynamicsMark(*host, at) >= 0;
                break;
            case OT_FING:
                placed += PlaceMarkSymbol(*host, ObjTagOf(stream + at), at) >= 0;
                break;
            case OT_TEMK:
                placed += PlaceMetronomeMark(*host, 0, at, x, true) >= 0;
                break;
            case OT_TRIL:
                trill = at;
                break;
            case OT_TRIL_END:
                // Both offsets travel in one int, the end in the upper 16 bits and the start in
                // the lower: 0x0A00 and 0x0A20 give 0x0A200A00. The start must therefore fit in 16
                // bits.
                placed += PlaceTrill(*host, trill | at << 16) >= 0;
                break;
            default:
                break;
            }
        }
        return placed;
    }

    static std::uint32_t ObjTagOf(const std::uint8_t* record)
    {
        std::uint32_t tag;
        std::memcpy(&tag, record, 4);
        return tag;
    }
};

void BM_PlaceWholePage(benchmark::State& state)
{
    bench::DescribeRun(state, "every record of a 12-staff page placed",
                       {bench::TimeAtMost(5, "ms")});
    PlacementPage page;
    int placed = 0;
    for (auto _ : state) {
        // Reset on every pass, so the counter gives one pass and not the sum. The records
        // fillStave adds make 510 when every call succeeds: 25 on each stave, plus 150 beam
        // groups, 40 ties and 20 tuplets.
        placed = 0;
        for (int n = 0; n < kStaves; ++n) {
            // placeStave reads whichever stave cursor 0 is on, so this has to come first.
            SelectStave(page.context, 0, n);
            placed += page.placeStave();
        }
        benchmark::DoNotOptimize(placed);
    }
    state.counters["placed"] = placed;
}
BENCHMARK(BM_PlaceWholePage)->Unit(benchmark::kMillisecond);

} // namespace
// Defines main, so it stands outside the unnamed namespace.
BENCHMARK_MAIN();
