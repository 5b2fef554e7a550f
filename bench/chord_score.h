#pragma once
// The scores the editing benchmarks build: pages x systems x staves 400
// units high, each stave written by the caller (records appended before its
// end, chords of one up-stem quarter with one note), with the score object
// over it and every system's staff table showing part n in stave n.

#include "bench_score.h"
#include "editing/edit_mode.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <memory>

inline constexpr int kBenchStaffHeight = 400;
inline constexpr int kBenchStaffLeft = 100;

inline SRect Box(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

// Writes pages x systems x staves into a score's tree (its one score part
// selected in cursor 0), each stave filled by `fill`; every system's staff
// table shows part n in stave n.
class BenchStaves
{
public:
    BenchStaves(ScoreHeader* header, ScoreContext* context) : m_pHeader(header), m_pContext(context) {}

    template <typename Fill>
    void Build(int pages, int systems, int staves, int staffGap, Fill fill)
    {
        SystemStaffTable& master = m_pContext->m_aCursors[0].m_pScorePart->m_Master;
        master.m_nDefined = 1;
        master.m_nCount = static_cast<std::int16_t>(staves);
        for (int n = 0; n < staves; ++n) {
            master.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
            master.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n + 1);
        }
        for (int page = 0; page < pages; ++page) {
            InsertPage(m_pHeader, m_pContext, kSelectNext);
            for (int system = 0; system < systems; ++system) {
                InsertSystem(m_pHeader, m_pContext, kSelectNext, Box(100, 100, 2380, 3300));
                for (int stave = 0; stave < staves; ++stave) {
                    const int top = 200 + staffGap * stave;
                    InsertStave(m_pContext, kSelectNext,
                                Box(kBenchStaffLeft, top, 2300, top + kBenchStaffHeight));
                    FirstObject(m_pContext, 0);
                    fill(*this, stave);
                }
                UnselectStave(m_pContext, 0);
            }
            UnselectSystem(m_pContext, 0);
        }
        ResetCursor(m_pContext, 0);
    }

    ScoreContext* Context() { return m_pContext; }
    ScoreHeader* Header() { return m_pHeader; }

    // Appends a record of the type before the stave's end.
    std::uint8_t* Add(int type, SRect box)
    {
        GoToObject(m_pContext, 0, GetStaveHeader(m_pContext, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(m_pContext, 0, g_VovObjTypes[type].m_bSize, type);
        if (!IsPartTag(g_VovObjTypes[type].m_szTag))
            RecordView<VovObject>(record).m_rcBox = box;
        return record;
    }
    // A chord of one up-stem quarter with one note; the note.
    NoteRecord& Chord(SRect chordBox, int position)
    {
        ChordView(Add(OT_VRTE, chordBox)).m_bStems = 1;
        StemRecord& stem = StemView(Add(OT_STEM, chordBox));
        stem.m_bValue = 4;
        stem.m_bShape = static_cast<std::uint8_t>(kStemUp | 1 << 4);
        NoteRecord& note = NoteView(Add(OT_NOTE, {}));
        note.m_bPosition = static_cast<std::uint8_t>(position);
        return note;
    }

private:
    ScoreHeader* m_pHeader;
    ScoreContext* m_pContext;
};

// Such a score of its own, with the score object over it.
class BenchScore : public BenchStaves
{
public:
    template <typename Fill>
    BenchScore(int pages, int systems, int staves, int staffGap, Fill fill)
        : BenchScore(NewScoreHeader(), pages, systems, staves, staffGap, fill)
    {
    }
    ~BenchScore()
    {
        m_pScore.reset();
        CloseJournal(Header());
    }
    BenchScore(const BenchScore&) = delete;
    BenchScore& operator=(const BenchScore&) = delete;

    CScore& Score() { return *m_pScore; }

private:
    template <typename Fill>
    BenchScore(ScoreHeader* header, int pages, int systems, int staves, int staffGap, Fill fill)
        : BenchStaves(header, StartBenchScore(header))
    {
        Build(pages, systems, staves, staffGap, fill);
        m_pScore = std::make_unique<CScore>(Header(), Context());
    }

    std::unique_ptr<CScore> m_pScore;
};

// The editor's mode word for a benchmark's scope.
class BenchModeScope
{
public:
    explicit BenchModeScope(std::uint32_t word) : m_dwSaved(EditModeWord()) { SetEditModeWord(word); }
    ~BenchModeScope() { SetEditModeWord(m_dwSaved); }
    BenchModeScope(const BenchModeScope&) = delete;
    BenchModeScope& operator=(const BenchModeScope&) = delete;

private:
    std::uint32_t m_dwSaved;
};
