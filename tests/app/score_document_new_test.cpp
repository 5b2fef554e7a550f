// How a new score document starts: the mode word the application left
// decides which kind of score it is made from, tested in a fixed order.

#include "app/app_mode_flags.h"
#include "app/app_seams.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/new_score_seam.h"
#include "app/score_document.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Notes which mode made the score; each succeeds.
struct RecordingModes : INewScoreModes {
    std::string ran;
    bool ConvertMidi(CEMFDoc&) override { return made("MIDI"); }
    bool Recognize(CEMFDoc&, const std::string&) override { return made("recognition"); }
    bool BuildFromVisibleStaves(CEMFDoc&) override { return made("visible staves"); }
    bool ImportNiff(CEMFDoc&, const std::string&) override { return made("NIFF"); }
    bool RunNewDocumentDialog(CEMFDoc&) override { return made("New Document"); }
    bool made(const char* mode)
    {
        ran = mode;
        return true;
    }
};

} // namespace

// The first mode bit of MIDI (0x2), recognition (0x1), visible staves
// (0x10), refuse (0x2000) and NIFF (0x8000) that is set decides; none shows
// the New Document dialog. The mode bits are cleared afterwards, the others
// kept.
TEST(ScoreDocumentNew, TheModeWordChoosesTheScoresSource)
{
    struct Row {
        std::uint32_t modes;
        const char* ran;
        bool made;
    };
    const Row rows[] = {
        {0x0, "New Document", true},     {0x1, "recognition", true},
        {0x2, "MIDI", true},             {0x3, "MIDI", true},
        {0x10, "visible staves", true},  {0x11, "recognition", true},
        {0x2000, "", false},             {0x2010, "visible staves", true},
        {0x8000, "NIFF", true},          {0xA000, "", false},
        {0x8010, "visible staves", true}, {0x4, "New Document", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "modes 0x" << std::hex << row.modes);
        RecordingModes modes;
        AppSeams seams;
        seams.pNewScoreModes = &modes;
        const CAppSeamsScope scope(seams);
        CDocTemplate docTemplate{kDocKindScore, 0, {}, {}, 0};
        std::uint32_t word = row.modes;
        CScoreDocument doc{docTemplate, ScoreDocumentContext{&word, nullptr, nullptr, nullptr}};
        EXPECT_EQ(doc.OnNewDocument(), row.made);
        EXPECT_EQ(modes.ran, row.ran);
        EXPECT_EQ(word, row.modes & ~kModeNewDocumentBits);
    }
}
