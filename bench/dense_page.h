#pragma once
// A dense page of 12 systems of 4 staves that the selection and view
// benchmarks share: each stave a clef, then chords of one stem and one head
// at a fixed step, a barline before every tenth chord and a dynamics mark
// after every fourth, with a score object over it in Edit Shape mode.

#include "bench_score.h"
#include "selection/shape_kinds.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"

#include <memory>

struct DensePage {
    static constexpr int kSystems = 12;
    static constexpr int kStaves = 4;
    static constexpr int kStaveHeight = 40;
    static constexpr int kStaveGap = 60;
    static constexpr int kSystemHeight = kStaves * kStaveGap + 40;
    // Where the first chord of a stave stands, from the stave's left.
    static constexpr int kFirstChordX = 60;

    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::unique_ptr<CScore> score;
    int chords;
    int chordStep;

    // `chordCount` chords a stave, `step` units apart.
    DensePage(int chordCount, int step) : chords(chordCount), chordStep(step)
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        Fill(header, context, chords, chordStep);
        score = std::make_unique<CScore>(header, context);
        score->Interaction().Shape().m_nState = kShapeArmed;
    }
    ~DensePage()
    {
        score.reset();
        CloseJournal(header);
    }
    DensePage(const DensePage&) = delete;
    DensePage& operator=(const DensePage&) = delete;

    // The stave-relative x of chord c.
    int ChordX(int c) const { return kFirstChordX + c * chordStep; }

    // Adds the page of systems to the score part that cursor 0 selects.
    static void Fill(ScoreHeader* header, ScoreContext* context, int chordCount, int step)
    {
        InsertPage(header, context, kSelectNext);
        for (int s = 0; s < kSystems; ++s) {
            const auto top = static_cast<std::int16_t>(100 + s * kSystemHeight);
            InsertSystem(header, context, kSelectNext,
                         {100, top, 2380, static_cast<std::int16_t>(top + kSystemHeight - 40)});
            for (int n = 0; n < kStaves; ++n) {
                const auto y = static_cast<std::int16_t>(top + n * kStaveGap);
                InsertStave(context, kSelectNext,
                            {100, y, 2380, static_cast<std::int16_t>(y + kStaveHeight)});
                FirstObject(context, 0);
                fillStave(context, chordCount, step);
            }
        }
    }

    // Cursor 0 on the stave of the system.
    void Select(int system, int stave)
    {
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        SelectSystem(context, 0, system);
        SelectStave(context, 0, stave);
    }

private:
    static std::uint8_t* add(ScoreContext* context, int type, int x, int width, int top, int bottom)
    {
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        if (!IsPartTag(g_VovObjTypes[type].m_szTag))
            reinterpret_cast<VovObject*>(record)->m_rcBox = {
                static_cast<std::int16_t>(x), static_cast<std::int16_t>(top),
                static_cast<std::int16_t>(x + width), static_cast<std::int16_t>(bottom)};
        return record;
    }

    static void fillStave(ScoreContext* context, int chordCount, int step)
    {
        add(context, OT_CLEF, 10, 20, 0, 40)[16] = 1;
        for (int c = 0; c < chordCount; ++c) {
            const int x = kFirstChordX + c * step;
            if (c > 0 && c % 10 == 0)
                add(context, OT_BARL, x - 6, 2, 0, 40);
            add(context, OT_VRTE, x, 12, 0, 40)[16] = 1;
            std::uint8_t* stem = add(context, OT_STEM, x, 10, 0, 30);
            stem[18] = static_cast<std::uint8_t>(kStemUp | 0x10);
            add(context, OT_NOTE, 0, 0, 0, 0)[9] = 132;
            if (c % 4 == 0)
                add(context, OT_DYNS, x + 12, 10, -30, -20);
        }
    }
};
