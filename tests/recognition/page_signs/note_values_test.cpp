// The notes of a recognised page against what LilyPond engraved: each beams
// page (one staff a line; eighths, sixteenths and thirty-seconds, dotted
// pairs, rising and falling beams) recognised through File > Recognize's
// road, its notes read back from the score part in stave order as MIDI keys
// (under the clef, key and accidentals of their measure) with their written
// values, and aligned with the notes LilyPond's event listener reports for
// the page. The floors are measured on the pages.

#include "engraved_sign_run.h"

#include "recognition/symbol_truth.h"

#include "images/recognition_options.h"
#include "midi/conversion/note_key.h"
#include "recognition/driver/recognize_files.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace note_values
{
namespace
{

// The written value of a stem: 2 for heads alone (a whole note) up to 7 for
// a thirty-second; the note's denominator is 1 << (value - 2).
constexpr int kWholeValue = 2;
// The key signature kind of sharps (otherwise flats).
constexpr int kSharpsKind = 16;

bool SameValue(const EngravedNote& a, const EngravedNote& b)
{
    return a.denominator == b.denominator && a.dots == b.dots;
}

// Every note head of the score part's staves, page by page, system by
// system, stave by stave, in stream order, with the value of its stem.
std::vector<EngravedNote> RecognisedNotes(ScoreContext* context, int part)
{
    std::vector<EngravedNote> notes;
    int clef = 0;
    int key = 0;
    AccidentalMemory memory{};
    EngravedNote stem;
    const auto enterStave = [&] {
        clef = 0;
        key = 0;
        memory.fill(0);
    };
    ForEachPartRecord(context, part, enterStave, [&](const std::uint8_t* o) {
        if (HasTag(o, "clef")) {
            clef = ClefView(o).m_bClef;
        } else if (HasTag(o, "kysg")) {
            const KeySignatureRecord& k = KeySignatureView(o);
            key = k.m_bKind == kSharpsKind ? k.m_bCount : -k.m_bCount;
        } else if (HasTag(o, "barl")) {
            memory.fill(0);
        } else if (HasTag(o, "stem")) {
            const StemRecord& record = StemView(o);
            stem.denominator = 1 << std::max(0, record.m_bValue - kWholeValue);
            stem.dots = record.m_bDots;
        } else if (HasTag(o, "not~")) {
            const NoteRecord& note = NoteView(o);
            EngravedNote found = stem;
            found.key = NoteKey(note.m_bPosition, clef, note.m_bAccidental, memory, key);
            notes.push_back(found);
        }
    });
    return notes;
}

// The longest common run of keys of the two sequences, as pairs of indices.
std::vector<std::pair<std::size_t, std::size_t>> AlignKeys(const std::vector<EngravedNote>& truth,
                                                           const std::vector<EngravedNote>& found)
{
    const std::size_t n = truth.size();
    const std::size_t m = found.size();
    std::vector<std::vector<int>> length(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            length[i][j] = truth[i].key == found[j].key ? length[i + 1][j + 1] + 1
                                                        : std::max(length[i + 1][j], length[i][j + 1]);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (truth[i].key == found[j].key) {
            pairs.emplace_back(i++, j++);
        } else if (length[i + 1][j] >= length[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

struct ValueFloor {
    const char* page;
    const char* source; // the page's .notes
    double pitchRecall;
    double pitchPrecision;
    double valuePrecision; // aligned notes of the right written value, of those found
};

class RecognisedNoteValues : public ::testing::TestWithParam<ValueFloor>
{
};

TEST_P(RecognisedNoteValues, PitchesAndValuesFollowTheEngraving)
{
    const ValueFloor& floor = GetParam();
    const std::vector<EngravedNote> truth = ReadEngravedNotes(PagePath(floor.source, ".notes").string());
    ASSERT_FALSE(truth.empty());
    SignRun run;
    CEngravedPages list({floor.page});
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}), 1);
    const std::vector<EngravedNote> found = RecognisedNotes(run.score.context, 1);
    ASSERT_FALSE(found.empty());

    const auto pairs = AlignKeys(truth, found);
    const auto values = std::count_if(pairs.begin(), pairs.end(),
                                      [&](const auto& p) { return SameValue(truth[p.first], found[p.second]); });
    const double recall = double(pairs.size()) / double(truth.size());
    const double precision = double(pairs.size()) / double(found.size());
    const double valuePrecision = double(values) / double(found.size());
    std::cout << floor.page << ": " << truth.size() << " engraved, " << found.size() << " recognised; pitch recall "
              << recall << ", precision " << precision << "; right values " << values << " (" << valuePrecision
              << ")\n";
    EXPECT_GE(recall, floor.pitchRecall);
    EXPECT_GE(precision, floor.pitchPrecision);
    EXPECT_GE(valuePrecision, floor.valuePrecision);
}

INSTANTIATE_TEST_SUITE_P(Pages, RecognisedNoteValues,
                         ::testing::Values(ValueFloor{"beams_16-1", "beams_16", 0.96, 1.0, 0.99},
                                           ValueFloor{"beams_20-1", "beams_20", 0.99, 0.99, 0.98},
                                           ValueFloor{"beams_26-1", "beams_26", 0.99, 0.99, 0.99}),
                         [](const ::testing::TestParamInfo<ValueFloor>& info) {
                             std::string name = info.param.page;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace note_values
