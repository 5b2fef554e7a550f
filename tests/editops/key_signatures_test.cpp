// Key signatures in one stave and across a system: the place checks, the
// snapping to another stave's key, deletion by probe points, and a system
// that never keeps a key in only some staves.

#include "editops/key_signatures.h"
#include "editops/system_barlines.h"
#include "editops/system_fixture.h"
#include "support/recording_midi_link.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Streams = std::vector<std::vector<std::uint8_t>>;

// The system with a chord at 100 and a barline at 200 in every stave.
struct KeySystem : SystemOfStaves {
    // Writer() writes into the selected stave, hence the Select before it. Stave 0 is selected
    // again at the end for the edits that follow.
    KeySystem()
    {
        for (int i = 0; i < 4; ++i) {
            Select(i);
            Writer().Chord(100, {StemPlan{}});
            Barline(i, 200);
        }
        Select(0);
    }
    // Copies the bytes of all four streams, so an equal copy later means a refused edit changed
    // nothing in the system. Stave 0 is selected afterwards, whichever stave was selected before.
    Streams All()
    {
        Streams streams;
        for (int i = 0; i < 4; ++i)
            streams.push_back(Stream(i));
        Select(0);
        return streams;
    }
    // (kind, count, x anchor) of every key signature of stave i.
    std::vector<std::vector<int>> Keys(int stave)
    {
        std::vector<std::vector<int>> keys;
        for (int offset : Offsets(stave, OT_KYSG)) {
            const auto* key = reinterpret_cast<KeySignatureRecord*>(At(offset));
            keys.push_back({key->m_bKind, key->m_bCount, key->m_nX});
        }
        return keys;
    }
    // Fills stave i so that no key signature fits any more.
    void Fill(int stave)
    {
        Select(stave);
        // The last object's offset is read afresh on each round, since an added record moves it. A
        // key record reaches at least to byte 21, so a stave with no room for 18 more bytes has
        // none for a key.
        for (;;) {
            GoToObject(context(), 0, GetStaveHeader(context(), 0)->m_nLastObject);
            if (NewObject(context(), 0, 18, OT_DYNS) == nullptr)
                break;
        }
    }
};

} // namespace

TEST(KeySignatures, ASystemKeyGoesAfterABarlineNotAfterNotes)
{
    struct Row {
        const char* name;
        int x;
        bool accepted;
    };
    // The chord is at 100 and the barline at 200: x 210 stands at the start of a measure, x 150
    // behind notes in the same measure.
    const Row rows[] = {
        {"right after the barline", 210, true},
        {"after the chord", 150, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeySystem s;
        RecordingMidiLink link;
        const Streams before = s.All();
        const int result =
            SetKeySignatureInSystem(s.context(), SystemOfStaves::Point(row.x), kKeySharps, 2);
        EXPECT_EQ(result >= 0, row.accepted) << result;
        if (!row.accepted) {
            EXPECT_EQ(s.All(), before);
            continue;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.Keys(i), (std::vector<std::vector<int>>{{kKeySharps, 2, row.x}}))
                << "stave " << i;
        EXPECT_EQ(link.m_aRefreshedUpTo.size(), 4u) << "each key's staff is converted again";
    }
}

TEST(KeySignatures, TheKeyInForceAgainIsRefused)
{
    KeySystem s;
    ASSERT_GE(SetKeySignatureInSystem(s.context(), SystemOfStaves::Point(210), kKeyFlats, 3), 0);
    const Streams before = s.All();
    // Only the key stands between the barline at 200 and x 300, so the place itself would do; the
    // refusal comes from three flats being in force there already.
    EXPECT_EQ(SetKeySignatureInSystem(s.context(), SystemOfStaves::Point(300), kKeyFlats, 3), -1);
    EXPECT_EQ(s.All(), before);
}

TEST(KeySignatures, ASystemWhereOneStaveIsFullGetsNoKey)
{
    KeySystem s;
    // The full stave is the last one, so the refusal must also leave staves 0 to 2 without a key.
    // All() then moves the selection back from stave 3 to stave 0.
    s.Fill(3);
    const Streams before = s.All();
    EXPECT_EQ(SetKeySignatureInSystem(s.context(), SystemOfStaves::Point(210), kKeySharps, 1), -1);
    EXPECT_EQ(s.All(), before);
}

TEST(KeySignatures, AKeyNearAnotherStavesKeyTakesItsX)
{
    KeySystem s;
    s.Select(1);
    const int other = s.Writer().Record(OT_KYSG, SystemOfStaves::Box(210, 230));
    s.At(other)[20] = kKeySharps;
    s.At(other)[21] = 1;
    s.Select(0);
    // x 245 is 15 units right of the other key's box, 210..230, near enough for the new key to
    // take 210 as its anchor.
    const int offset = SetKeySignatureAt(s.context(), SystemOfStaves::Point(245), kKeySharps, 1);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(s.Keys(0), (std::vector<std::vector<int>>{{kKeySharps, 1, 210}}));
}

TEST(KeySignatures, OneStaveKeysChangeOrGo)
{
    KeySystem s;
    ASSERT_GE(SetKeySignatureAt(s.context(), SystemOfStaves::Point(245), kKeySharps, 3), 0);
    const int offset = s.Offsets(0, OT_KYSG)[0];
    const SRect box = s.Object(offset)->m_rcBox;
    // One unit inside the key's left edge; the box is relative to the stave, so kLeft is added to
    // get a page x.
    const SPoint on{static_cast<std::int16_t>(SystemOfStaves::kLeft + box.left + 1), 220};
    EXPECT_EQ(SetKeySignatureAt(s.context(), on, kKeyFlats, 2), offset) << "changed in place";
    EXPECT_EQ(s.Keys(0), (std::vector<std::vector<int>>{{kKeyFlats, 2, 245}}));
    EXPECT_EQ(SetKeySignatureAt(s.context(), on, kKeySharps, 0), 0)
        << "no accidentals and no key before: deleted";
    EXPECT_TRUE(s.Keys(0).empty());
    s.Select(0);
    EXPECT_EQ(SetKeySignatureAt(s.context(), SystemOfStaves::Point(150), kKeySharps, 1), -1)
        << "after the chord";
}

TEST(KeySignatures, DeletionProbesAroundThePoint)
{
    // Stave height 40: probes reach 5 left and 10 right of x.
    struct Row {
        const char* name;
        int boxLeft;
        int result;
    };
    // Boxes are 20 wide and x is 215, so the rightmost probe is at 225: a box starting there is
    // hit, one starting at 226 is missed. The result 4 is the number of staves that lost their
    // key.
    const Row rows[] = {
        {"under the point", 215, 4},
        {"reaching 4 past x - 5", 191, 4},
        {"10 to the right", 225, 4},
        {"11 to the right", 226, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeySystem s;
        RecordingMidiLink link;
        for (int i = 0; i < 4; ++i) {
            s.Select(i);
            const int key =
                s.Writer().Record(OT_KYSG, SystemOfStaves::Box(row.boxLeft, row.boxLeft + 20));
            s.At(key)[20] = kKeySharps;
            s.At(key)[21] = 2;
        }
        // The point lies in stave 2, which must still be selected once the other staves have been
        // edited.
        s.Select(2);
        EXPECT_EQ(DeleteKeySignatureInSystem(s.context(), SystemOfStaves::Point(215, 2)),
                  row.result);
        EXPECT_EQ(GetStaveIndex(s.context(), 0), 2);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.Keys(i).size(), row.result < 0 ? 1u : 0u) << "stave " << i;
        if (row.result > 0) {
            ASSERT_EQ(link.m_aRefreshedUpTo.size(), 4u);
            EXPECT_LT(link.m_aRefreshedUpTo[0].offset, 0) << "the deleted key's offset negated";
        }
    }
}
