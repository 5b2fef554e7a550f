// Two bound scores converted side by side: the staves of one score and of
// the other are converted in turn, each score in a walk of its own, and each
// MIDI document ends with exactly the notes it gets when its score is
// converted alone. Both scores hold a glissando from the last stem of a
// system to the first of the next, on the same staff id and voice, so that
// the start one score leaves pending is waiting while the other score's
// staves are converted; the glissandos run between different keys, and the
// scores differ in their systems.

#include "driver_fixture.h"
#include "midi/conversion/conversion_state.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/conversion/staff_conversion.h"
#include "store/stem_cursor.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace score_alternation
{
namespace
{

// Staff positions of the quarters of each system.
using SystemNotes = std::vector<std::vector<int>>;

// Score A: two systems, its glissando falling from the top of the staff.
const SystemNotes kScoreA = {{130, 132, 134, 136}, {128, 131, 133, 135}};
// Score B: three systems, its glissando rising from below the staff.
const SystemNotes kScoreB = {{126, 129, 127, 124}, {137, 133, 130, 128}, {131, 131, 129, 126}};

// A bound score in conversion, and the walk its steps run in.
struct ScoreInConversion {
    const char* name = "";
    TestScore* score = nullptr;
    CMidDoc* doc = nullptr;
    int systems = 0;
    std::unique_ptr<CWalk> walk;
};

class ScoresSideBySide : public DriverFixture
{
protected:
    // A new bound score of one staff (staff id 1) with the systems' quarters
    // and a glissando from the last stem of system 0 to the first of system
    // 1, its MIDI document rebuilt whole.
    ScoreInConversion Make(const char* name, const SystemNotes& systems)
    {
        Shape({1, 1, static_cast<int>(systems.size()), 1});
        for (std::size_t system = 0; system < systems.size(); ++system) {
            StaveWriter writer = Stave(0, static_cast<int>(system), 0);
            writer.RemoveBarlines();
            const std::vector<int> chords = Quarters(writer, 100, systems[system]);
            if (system < 2)
                StemView(writer.At((system == 0 ? chords.back() : chords.front()) + 24))
                    .m_bGlissando = system == 0 ? kGlissandoStart : kGlissandoEnd;
        }
        EXPECT_EQ(RebuildMidi(C(), 0, 0), 1) << name;
        ScoreInConversion s;
        s.name = name;
        s.score = m_pScore;
        s.doc = m_pDoc;
        s.systems = static_cast<int>(systems.size());
        return s;
    }

    // The steps of a score: its walk begun, the staff of every system
    // converted in order, the walk ended.
    static int StepCount(const ScoreInConversion& s) { return s.systems + 2; }
    static int Step(ScoreInConversion& s, int step)
    {
        ConversionState& state = *MidiLinkConversionState(s.score->header);
        if (step == 0) {
            s.walk = std::make_unique<CWalk>(state);
            return 1;
        }
        if (step == s.systems + 1) {
            s.walk.reset();
            return 1;
        }
        return RefreshMidiFrom(state, s.score->context, 0, 0, step - 1, 0, 0, false);
    }

    // Takes the steps of every score in turn: the first step of each, then
    // the second, and so on.
    static void Alternate(const std::vector<ScoreInConversion*>& scores)
    {
        int most = 0;
        for (const ScoreInConversion* s : scores)
            most = std::max(most, StepCount(*s));
        for (int step = 0; step < most; ++step)
            for (ScoreInConversion* s : scores) {
                if (step >= StepCount(*s))
                    continue;
                ASSERT_EQ(Step(*s, step), 1) << s->name << " step " << step;
            }
    }

    std::vector<SongNote> NotesOf(const ScoreInConversion& s)
    {
        m_pScore = s.score;
        m_pDoc = s.doc;
        return Notes();
    }
};

// Score A's staves, then B's, then A's next...: each MIDI document holds
// the notes it holds when its score is converted alone (the notes a full
// rebuild gives, the glissando's run among them), converted before the
// other score exists.
TEST_F(ScoresSideBySide, StavesConvertedAlternatelyGiveEachScoreItsOwnMidi)
{
    std::vector<std::vector<SongNote>> alone;
    for (const auto& [name, systems] : {std::pair{"A", kScoreA}, std::pair{"B", kScoreB}}) {
        SCOPED_TRACE(name);
        ScoreInConversion s = Make(name, systems);
        const std::vector<SongNote> rebuilt = NotesOf(s);
        Alternate({&s});
        alone.push_back(NotesOf(s));
        EXPECT_EQ(alone.back(), rebuilt);
        std::size_t quarters = 0;
        for (const std::vector<int>& system : systems)
            quarters += system.size();
        // The glissando's two stems sound as a run of more notes.
        ASSERT_GT(alone.back().size(), quarters);
        MidiLinkRemoveDoc(s.score->header);
    }
    ASSERT_NE(alone[0], alone[1]);

    ScoreInConversion a = Make("A", kScoreA);
    ScoreInConversion b = Make("B", kScoreB);
    Alternate({&a, &b});
    EXPECT_EQ(NotesOf(a), alone[0]) << "score A";
    EXPECT_EQ(NotesOf(b), alone[1]) << "score B";
}

} // namespace
} // namespace score_alternation
