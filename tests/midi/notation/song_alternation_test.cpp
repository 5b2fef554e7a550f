// Two songs converted side by side: every step of the conversion is taken
// for one song, then for the other, and back, and each score ends with
// exactly the file it gets when its song is converted alone. The songs
// differ in everything a step could keep from the song before: LilyPond's
// two staves of 3/4 in G major with a tie, on the sixteenth grid, and
// abc2midi's one staff of eighth triplets in 4/4 and C major, on the triplet
// grid and at another resolution.

#include "known_score_files.h"
#include "midi/notation/conversion_options.h"
#include "midi/notation/converted_staves.h"
#include "midi/notation/layout_planning.h"
#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/score/converted_parts.h"
#include "midi/notation/score/score_skeleton.h"
#include "midi/notation/score/staff_writer.h"
#include "midi/notation/score/tempo_marks.h"
#include "midi/notation/score/tied_notes.h"
#include "midi/playback/mid_doc.h"
#include "store/object_ids.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char* const kSongA = "g_major_two_staves_tie-ly";
const char* const kSongB = "eighth_triplets-abc";

// The known case of `id` (case-tool); null when the files lack it.
const KnownCase* FindCase(const std::string& id)
{
    const std::vector<KnownCase>& cases = KnownScoreFiles().cases;
    const auto found = std::find_if(cases.begin(), cases.end(), [&](const KnownCase& c) {
        return c.name + "-" + c.tool == id;
    });
    return found != cases.end() ? &*found : nullptr;
}

// A song in conversion into a new score of its own, with the context of its
// run. `firstObjectId`: where the ids its records take start.
struct SongInConversion {
    SongInConversion(const KnownCase& c, std::uint16_t firstObjectId)
        : known(c), nextObjectId(firstObjectId)
    {
        EXPECT_TRUE(song.OpenMidiFile(c.path, false)) << c.path;
        EXPECT_TRUE(doc.CreateScore());
    }

    const KnownCase& known;
    CMidDoc song;
    CEMFDoc doc;
    MidiToVovContext ctx;
    std::vector<ConvertedStaff> staves;
    std::uint16_t nextObjectId;
};

// Object ids (ties, beams, brackets) come from one counter of the program:
// each song's steps take theirs from a range of its own, so that its records
// carry the ids they carry when it is converted alone.
class CObjectIdsOf
{
public:
    explicit CObjectIdsOf(SongInConversion& s) : m_Song(s), m_nOthers(g_nNextObjId)
    {
        g_nNextObjId = s.nextObjectId;
    }
    ~CObjectIdsOf()
    {
        m_Song.nextObjectId = g_nNextObjId;
        g_nNextObjId = m_nOthers;
    }
    CObjectIdsOf(const CObjectIdsOf&) = delete;
    CObjectIdsOf& operator=(const CObjectIdsOf&) = delete;

private:
    SongInConversion& m_Song;
    std::uint16_t m_nOthers;
};

// A step of the conversion of one song, taken `count` times (once, or once
// for each staff, `index` counting them); nonzero when it succeeded.
struct Stage {
    const char* name;
    int (*count)(const SongInConversion& s);
    int (*run)(SongInConversion& s, int index);
};

int Once(const SongInConversion&)
{
    return 1;
}

int EveryStaff(const SongInConversion& s)
{
    return static_cast<int>(s.staves.size());
}

// The steps of MidiToNotation with the case's answer to the options dialog
// and no MIDI document to rebuild.
const std::vector<Stage> kConversionStages = {
    {"start", Once,
     [](SongInConversion& s, int) {
         StartMidiToVov(s.ctx, s.song);
         s.ctx.maxVoices = GetMaxVoices();
         s.ctx.score = s.doc.GetScore();
         s.ctx.context = s.ctx.score->GetContext();
         return 1;
     }},
    {"options and layout", Once,
     [](SongInConversion& s, int) {
         MidiToVovOptions options;
         AnswerForKnownCase(s.known, options);
         ApplyMidiToVovOptions(s.ctx, options);
         return PlanMidiLayout(s.ctx, s.song) == kLayoutGoOn ? 1 : 0;
     }},
    {"skeleton", Once,
     [](SongInConversion& s, int) {
         s.staves = ConvertedStaves(s.song, s.ctx.byChannel != 0);
         s.ctx.staffCount = static_cast<int>(s.staves.size());
         return BuildScoreSkeleton(s.ctx, *s.ctx.score);
     }},
    {"staff", EveryStaff,
     [](SongInConversion& s, int staff) {
         return ConvertStaff(s.ctx, s.staves[static_cast<std::size_t>(staff)], staff);
     }},
    {"tempo and parts", Once,
     [](SongInConversion& s, int) {
         ImportTempoMarks(s.song, *s.ctx.score);
         if (!SelectFirstSystem(*s.ctx.score, 0))
             return 0;
         SetupConvertedParts(s.ctx, s.song, *s.ctx.score, s.staves);
         return 1;
     }},
    {"ties", Once, [](SongInConversion& s, int) { return FinishTiedNotes(s.ctx); }},
};

// Takes every stage for every song in turn: the first time of the stage for
// each song, then the second time, and so on.
void Alternate(const std::vector<Stage>& stages, const std::vector<SongInConversion*>& songs)
{
    for (const Stage& stage : stages) {
        int most = 0;
        for (const SongInConversion* s : songs)
            most = std::max(most, stage.count(*s));
        for (int index = 0; index < most; ++index)
            for (SongInConversion* s : songs) {
                if (index >= stage.count(*s))
                    continue;
                const CObjectIdsOf ids(*s);
                ASSERT_NE(stage.run(*s, index), 0)
                    << stage.name << " " << index << " of " << s->known.name;
            }
    }
}

// The score file the song's conversion wrote.
std::vector<char> SavedScore(SongInConversion& s, const std::string& name)
{
    const std::string path = ::testing::TempDir() + "song-alternation-" + name + ".vov";
    EXPECT_EQ(s.doc.GetScore()->WriteVov(path), 1) << path;
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return bytes;
}

// Every step of the conversion on A, then on B, then the next step on A...:
// each score is saved as the same file as when its song is converted alone,
// before the other song's conversion exists.
TEST(SongsSideBySide, ConversionStepsAlternatingGiveEachScoreItsOwnFile)
{
    const KnownCase* caseA = FindCase(kSongA);
    const KnownCase* caseB = FindCase(kSongB);
    ASSERT_NE(caseA, nullptr);
    ASSERT_NE(caseB, nullptr);
    const std::uint16_t idsA = 20000;
    const std::uint16_t idsB = 40000;

    std::vector<std::vector<char>> alone;
    for (const auto& [known, ids] : {std::pair{caseA, idsA}, std::pair{caseB, idsB}}) {
        SCOPED_TRACE(known->name);
        SongInConversion s(*known, ids);
        Alternate(kConversionStages, {&s});
        alone.push_back(SavedScore(s, known->name + "-alone"));
        ASSERT_FALSE(alone.back().empty());
    }
    ASSERT_NE(alone[0], alone[1]) << "the songs differ";

    SongInConversion a(*caseA, idsA);
    SongInConversion b(*caseB, idsB);
    Alternate(kConversionStages, {&a, &b});
    ASSERT_NE(a.ctx.wholeTicks, b.ctx.wholeTicks) << "the songs differ in resolution";
    ASSERT_NE(a.staves.size(), b.staves.size()) << "the songs differ in staves";
    EXPECT_TRUE(SavedScore(a, "a") == alone[0]) << kSongA;
    EXPECT_TRUE(SavedScore(b, "b") == alone[1]) << kSongB;
}

} // namespace
