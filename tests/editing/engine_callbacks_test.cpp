// The engine callbacks: each reaches the score that owns the version it is
// given, and a version no score owns answers the failure values.

#include "editing/engine_callbacks.h"
#include "store/records/record_view.h"
#include "store/score_host.h"
#include "support/score_fixture.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

#include <vector>

// Checks that the C callbacks find their score through an installable lookup from version to host,
// and what they answer when it finds none. The helper declared here is compiled as C and counts
// failure answers, while the other tests call single callbacks on a small score. Lookup and
// placement are process-wide hooks, so the two scope classes install a replacement and put the
// previous one back when they end. In a test the score must be created before its scope, so that
// it outlives the lookup that refers to it.
extern "C" int CallEveryEngineCallback(ScoreContext* context);

namespace
{

// Records the beam layout modes asked for.
class CModeRecorder : public IScorePlacement
{
public:
    // Installs itself and keeps the hook it replaces, which the destructor puts back. Copying is
    // disabled because a copy's destructor would restore the hook a second time, possibly while
    // the first object is still in use.
    CModeRecorder() : m_pPrevious(SetScorePlacement(this)) {}
    ~CModeRecorder() override { SetScorePlacement(m_pPrevious); }
    CModeRecorder(const CModeRecorder&) = delete;
    CModeRecorder& operator=(const CModeRecorder&) = delete;

    // The placement calls hand back the offset they were given, as if nothing in the stave had
    // moved.
    int PlaceTempoMark(IScoreHost&, int, int offset, int, bool) override { return offset; }
    int PlaceChordDiagram(IScoreHost&, int, int offset, int, bool, bool) override
    {
        return offset;
    }
    int PlaceMarkSymbol(IScoreHost&, std::uint32_t, int offset) override { return offset; }
    int LayoutBeamGroup(IScoreHost&, int stem, int mode, int) override
    {
        m_aModes.push_back(mode);
        return stem;
    }
    std::vector<int> m_aModes;

private:
    IScorePlacement* m_pPrevious;
};

// Installs the lookup of versions to one score for the scope.
class CHostScope
{
public:
    // The lookup ignores the version and answers this host for any of them. It holds a reference,
    // so the host must live longer than the scope.
    explicit CHostScope(IScoreHost& host)
        : m_Previous(SetScoreHostLookup([&host](ScoreContext*) { return &host; }))
    {
    }
    ~CHostScope() { SetScoreHostLookup(m_Previous); }
    CHostScope(const CHostScope&) = delete;
    CHostScope& operator=(const CHostScope&) = delete;

private:
    ScoreHostLookup m_Previous;
};

TEST(EngineCallbacks, AVersionNoScoreOwnsGetsEveryFailureValue)
{
    TestScore store;
    // An empty lookup stands for a version that no score owns.
    const ScoreHostLookup previous = SetScoreHostLookup({});
    // The helper makes 13 calls, and SetStem returns nothing to count. IsInsertToneOn takes no
    // version; it is among the 12 because it answers 0 here.
    EXPECT_EQ(CallEveryEngineCallback(store.context), 12) << "every callback but SetStem";
    SetScoreHostLookup(previous);
}

TEST(EngineCallbacks, SetStemLaysTheGroupOutInTheDirectionsMode)
{
    TestScore store;
    ASSERT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
    CScore score(store.header, store.context);
    const CHostScope hosts(score);
    CModeRecorder modes;
    // -1 maps to mode 2 and 1 to mode 3; 0 and the unknown 5 both fall back to mode 1.
    for (int direction : {-1, 1, 0, 5})
        EngineCb_SetStem(store.context, 40, direction);
    EXPECT_EQ(modes.m_aModes, (std::vector<int>{2, 3, 1, 1}));
}

TEST(EngineCallbacks, TieInsertionByTieByte)
{
    TestScore store;
    ASSERT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
    CScore score(store.header, store.context);
    const CHostScope hosts(score);
    StaveWriter w(store.context, 0);
    // The callbacks want the offset of the note itself, which lies 24 + 36 = 60 bytes after the
    // offset Chord returns.
    const int note = w.Chord(100, {StemWithNotes({132})}) + 24 + 36;
    const int end = EngineCb_InsertTieAfter(store.context, note, 15);
    ASSERT_NE(end, 0xFFFF);
    EXPECT_EQ(std::string(RecordHeaderOf(w.At(end)).m_szTag, 4), "tie-");
    // The same note offset still works, since the first tie was inserted after the note and did
    // not move it. The last argument selects the record: 15 gives "tie-" and 16 gives "tieb".
    const int start = EngineCb_InsertTieAfter(store.context, note, 16);
    ASSERT_NE(start, 0xFFFF);
    EXPECT_EQ(std::string(RecordHeaderOf(w.At(start)).m_szTag, 4), "tieb");
    EXPECT_EQ(EngineCb_InsertTieAfter(store.context, 4000, 16), 0xFFFF) << "no note there";
}

} // namespace
