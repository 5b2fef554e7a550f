// Laying chords out and finding the note head under a point.
//
// The score: 1,000 chords of 1 to 4 stems (voices) and 1 to 4 heads (at
// least one a stem), on staves 80 units high (a 300-dpi staff). A stave
// block holds at most 32 KiB (about 400 one-note chords) and such a chord
// takes about 170 bytes, so the chords are spread over two systems of 4
// staves, 125 chords a stave. One iteration of the layout lays out every chord as
// the note column layout does: every stem at its own x, the stems of a chord
// placed against each other, the chord's box around its stems. One iteration
// of the hit test asks HitTestNote about 10,000 points on and around the
// chords, 1,250 a stave, about a fifth of them on a head. Targets in release on
// one core: at most 1 µs per chord laid out and 2 µs per hit test.

#include "bench_host.h"
#include "bench_score.h"
#include "bench_target.h"
#include "store/chord_cursor.h"
#include "store/note_heads.h"
#include "store/note_hit_test.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"
#include "store/text_styles.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{

constexpr int kSystems = 2;
constexpr int kStaves = 4;
constexpr int kChordsPerStave = 125;
constexpr int kChordSpacing = 160;
constexpr int kStaffHeight = 80;
constexpr int kPoints = 10000;

struct StavePlace {
    int system;
    int stave;
};

struct Point {
    int stave; // index into the score's staves
    int x;
    int y;
};

struct ChordScore {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::unique_ptr<CBenchHost> host;
    std::vector<StavePlace> staves;
    // The chords of every stave: their offsets and the x they are laid out at.
    struct Chord {
        int offset;
        int x;
    };
    std::vector<std::vector<Chord>> chords;
    std::vector<Point> points;
    int chordCount = 0;

    ChordScore()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        host = std::make_unique<CBenchHost>(header, context);
        SetScoreHostLookup([this](ScoreContext* c) -> IScoreHost* { return c == context ? host.get() : nullptr; });

        std::mt19937 random(1000);
        InsertPage(header, context, kSelectNext);
        for (int s = 0; s < kSystems; ++s) {
            const auto top = static_cast<std::int16_t>(100 + 1000 * s);
            InsertSystem(header, context, kSelectNext, {100, top, 25000, static_cast<std::int16_t>(top + 800)});
            for (int t = 0; t < kStaves; ++t) {
                const auto staffTop = static_cast<std::int16_t>(top + 200 * t);
                InsertStave(context, kSelectNext,
                            {100, staffTop, 25000, static_cast<std::int16_t>(staffTop + kStaffHeight)});
                FirstObject(context, 0);
                staves.push_back({s, t});
                chords.emplace_back();
                for (int n = 0; n < kChordsPerStave; ++n) {
                    const int x = 200 + kChordSpacing * n;
                    chords.back().push_back({addChord(x, random), x});
                }
            }
            UnselectStave(context, 0);
        }
        ResetCursor(context, 0);
        layOutAll();
        makePoints(random);
    }
    ~ChordScore()
    {
        SetScoreHostLookup(nullptr);
        CloseJournal(header);
    }
    ChordScore(const ChordScore&) = delete;
    ChordScore& operator=(const ChordScore&) = delete;

    std::uint8_t* add(int type, int x, int top, int bottom)
    {
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        reinterpret_cast<VovObject*>(record)->m_rcBox = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(top),
                                                        static_cast<std::int16_t>(x + 20),
                                                        static_cast<std::int16_t>(bottom)};
        return record;
    }

    int addChord(int x, std::mt19937& random)
    {
        auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        // 1 to 4 stems, and 1 to 4 heads but at least one a stem, dealt out
        // to the stems in turn.
        const int stems = below(4) + 1;
        const int allHeads = stems + below(5 - stems);
        add(OT_VRTE, x, 0, kStaffHeight)[16] = static_cast<std::uint8_t>(stems);
        const int chord = GetObjectOffset(context, 0);
        for (int s = 0; s < stems; ++s) {
            const int heads = allHeads / stems + (s < allHeads % stems ? 1 : 0);
            auto* stem = reinterpret_cast<StemRecord*>(add(OT_STEM, x, 0, kStaffHeight));
            const std::uint8_t direction = below(2) == 0 ? kStemUp : kStemDown;
            stem->m_bValue = static_cast<std::uint8_t>(below(7) + 2);
            stem->m_bShape = static_cast<std::uint8_t>(direction | (heads << 4) | (stem->m_bValue > 4 ? kStemFlagged : 0));
            stem->m_bVoice = static_cast<std::uint8_t>(s);
            // Heads in descending positions, a step or more apart; of two a
            // second apart the second goes to the far side of the stem.
            const std::uint8_t nearSide = direction == kStemUp ? kHeadLeftOfStem : kHeadRightOfStem;
            const std::uint8_t farSide = nearSide == kHeadLeftOfStem ? kHeadRightOfStem : kHeadLeftOfStem;
            int position = 140 - below(6);
            int gap = 0; // to the head before
            bool lastOnFarSide = false;
            for (int h = 0; h < heads; ++h) {
                std::uint8_t* note = add(OT_NOTE, x, 0, 0);
                note[9] = static_cast<std::uint8_t>(position);
                lastOnFarSide = gap == 1 && !lastOnFarSide;
                note[10] = lastOnFarSide ? farSide : nearSide;
                gap = below(3) + 1;
                position -= gap;
            }
        }
        ++chordCount;
        return chord;
    }

    void select(int index)
    {
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        SelectSystem(context, 0, staves[static_cast<std::size_t>(index)].system);
        SelectStave(context, 0, staves[static_cast<std::size_t>(index)].stave);
    }

    // Every chord at its x as the note column layout does.
    void layOutAll()
    {
        for (std::size_t t = 0; t < staves.size(); ++t) {
            select(static_cast<int>(t));
            for (const Chord& chord : chords[t])
                layOut(chord.offset, chord.x);
        }
    }

    void layOut(int chord, int x)
    {
        CChordCursor chordCursor(host.get(), 0, chord);
        int stems = 0;
        for (int stem = chordCursor.NextStem(0); stem >= 0; stem = chordCursor.NextStem(0x7FFF), ++stems) {
            CStemCursor stemCursor(host.get(), 0, stem);
            stemCursor.LayoutStem(x, 1, chord, 0);
        }
        if (stems >= 2)
            chordCursor.LayoutStems(1, 0);
        LRect box;
        chordCursor.GetStemsRect(box);
        chordCursor.SetBounds(box, 0);
    }

    // Points over each chord's laid-out box, a little around it.
    void makePoints(std::mt19937& random)
    {
        const int perStave = kPoints / static_cast<int>(staves.size());
        for (std::size_t t = 0; t < staves.size(); ++t) {
            select(static_cast<int>(t));
            const SRect staff = GetStaveHeader(context, 0)->m_rcStaff;
            const std::uint8_t* stream = GetObjectStream(context, 0);
            for (int n = 0; n < perStave; ++n) {
                const int chord = chords[t][random() % chords[t].size()].offset;
                const SRect box = reinterpret_cast<const VovObject*>(stream + chord)->m_rcBox;
                const int x = box.left - 2 + static_cast<int>(random() % static_cast<unsigned>(box.right - box.left + 4));
                const int y = box.top + static_cast<int>(random() % static_cast<unsigned>(box.bottom - box.top + 1));
                points.push_back({static_cast<int>(t), staff.left + x, staff.top + y});
            }
        }
    }
};

ChordScore& chordScore()
{
    static ChordScore score;
    return score;
}

void BM_LayoutChords(benchmark::State& state)
{
    bench::DescribeRun(state, "1,000 chords laid out",
                       {bench::AtMost("seconds_per_chord", 1e-6, "s")});
    ChordScore& score = chordScore();
    for (auto _ : state)
        score.layOutAll();
    state.SetItemsProcessed(state.iterations() * score.chordCount);
    state.counters["seconds_per_chord"] = benchmark::Counter(
        static_cast<double>(score.chordCount),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayoutChords)->Unit(benchmark::kMicrosecond);

void BM_HitTestNote(benchmark::State& state)
{
    bench::DescribeRun(state, "10,000 note hit tests",
                       {bench::AtMost("seconds_per_hit_test", 2e-6, "s")});
    ChordScore& score = chordScore();
    long hits = 0;
    for (auto _ : state) {
        int selected = -1;
        for (const Point& p : score.points) {
            if (p.stave != selected) {
                selected = p.stave;
                score.select(selected);
            }
            const int note = HitTestNote(score.context, 0, p.x, p.y);
            hits += note >= 0 ? 1 : 0;
            benchmark::DoNotOptimize(note);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(score.points.size()));
    state.counters["seconds_per_hit_test"] = benchmark::Counter(
        static_cast<double>(score.points.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["hit_share"] = static_cast<double>(hits) /
                                  static_cast<double>(state.iterations() * static_cast<long>(score.points.size()));
}
BENCHMARK(BM_HitTestNote)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
