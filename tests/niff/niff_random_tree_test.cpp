// Seeded random trees: pages, systems and staves in any order, every chunk
// and tag creator, strings and texts; after every step each size is what its
// content makes it, and the finished file passes the NIFF tool's check.

#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "niff_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using ChunkCreator = std::function<CNiffDataChunk*(CNiffForm&)>;
using TagCreator = std::function<bool(CNiffForm&, CNiffDataChunk*)>;

// Chunks that go to the current staff, for string offsets of `width` bytes.
std::vector<ChunkCreator> staffChunkCreators(int width)
{
    // The width must match the chunk length table the form was given: 4 selects the Long creators,
    // and the others go with 2.
    const bool l = width == 4;
    // The nullptr stands for the current staff, so none of these may be called before a staff
    // exists. These 26 are the same at both widths.
    std::vector<ChunkCreator> creators = {
        [](CNiffForm& f) { return f.NewStaffHeader(nullptr); },
        [](CNiffForm& f) { return f.NewTimeSlice(nullptr); },
        [](CNiffForm& f) { return f.NewAccidental(nullptr); },
        [](CNiffForm& f) { return f.NewArticulation(nullptr); },
        [](CNiffForm& f) { return f.NewAugmentationDot(nullptr); },
        [](CNiffForm& f) { return f.NewBarline(nullptr); },
        [](CNiffForm& f) { return f.NewBeam(nullptr); },
        [](CNiffForm& f) { return f.NewClef(nullptr); },
        [](CNiffForm& f) { return f.NewDynamic(nullptr); },
        [](CNiffForm& f) { return f.NewFingering(nullptr); },
        [](CNiffForm& f) { return f.NewHairpin(nullptr); },
        [](CNiffForm& f) { return f.NewKeySignature(nullptr); },
        [](CNiffForm& f) { return f.NewNotehead(nullptr); },
        [](CNiffForm& f) { return f.NewOrnament(nullptr); },
        [](CNiffForm& f) { return f.NewParenthesis(nullptr); },
        [](CNiffForm& f) { return f.NewPianoPedal(nullptr); },
        [](CNiffForm& f) { return f.NewRepeatSign(nullptr); },
        [](CNiffForm& f) { return f.NewRest(nullptr); },
        [](CNiffForm& f) { return f.NewSlur(nullptr); },
        [](CNiffForm& f) { return f.NewStem(nullptr); },
        [](CNiffForm& f) { return f.NewTie(nullptr); },
        [](CNiffForm& f) { return f.NewTimeSignature(nullptr); },
        [](CNiffForm& f) { return f.NewTremolo(nullptr); },
        [](CNiffForm& f) { return f.NewTuplet(nullptr); },
        [](CNiffForm& f) { return f.NewArpeggio(nullptr); },
        [](CNiffForm& f) { return f.NewGlissando(nullptr); },
    };
    // Their string offsets stay 0: the table's first string is there.
    if (l) {
        // The same seven kinds as in the other branch, so either width yields 33 creators and each
        // is equally likely to be drawn.
        creators.insert(creators.end(),
                        {[](CNiffForm& f) { return f.NewAlternateEndingLong(nullptr); },
                         [](CNiffForm& f) { return f.NewChordSymbolLong(nullptr); },
                         [](CNiffForm& f) { return f.NewGuitarGridLong(nullptr); },
                         [](CNiffForm& f) { return f.NewLyricLong(nullptr); },
                         [](CNiffForm& f) { return f.NewOctaveSignLong(nullptr); },
                         [](CNiffForm& f) { return f.NewTempoMarkingLong(nullptr); },
                         [](CNiffForm& f) { return f.NewTextLong(nullptr); }});
    } else {
        creators.insert(creators.end(), {[](CNiffForm& f) { return f.NewAlternateEnding(nullptr); },
                                         [](CNiffForm& f) { return f.NewChordSymbol(nullptr); },
                                         [](CNiffForm& f) { return f.NewGuitarGrid(nullptr); },
                                         [](CNiffForm& f) { return f.NewLyric(nullptr); },
                                         [](CNiffForm& f) { return f.NewOctaveSign(nullptr); },
                                         [](CNiffForm& f) { return f.NewTempoMarking(nullptr); },
                                         [](CNiffForm& f) { return f.NewText(nullptr); }});
    }
    return creators;
}

// Every tag creator; 161 in the size that fits the width.
std::vector<TagCreator> tagCreators(int width)
{
    // The creators return pointers to different tag types; comparing with null reduces them to one
    // signature. A tag may be put on a chunk where it makes no musical sense, since the test is
    // about sizes and structure.
    std::vector<TagCreator> creators = {
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddAbsolutePlacement(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddAlternateEnding(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddAnchorOverride(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddBezierIncoming(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddBezierOutgoing(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddFontId(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddGraceNote(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddHeight(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddId(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddInvisible(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddLogicalPlacement(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddPartVoice(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddMultiNodeEndOfSystem(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddMultiNodeStartOfSystem(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddNumberOfFlags(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddNumberOfNodes(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddPartId(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddReferencePointOverride(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddRestNumeral(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddSlashedStem(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddSmallSize(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddStaffName(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddTieDirection(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddTupletDescription(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddVoiceId(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddWidth(c) != nullptr; },
        [](CNiffForm& f, CNiffDataChunk* c) { return f.AddScorePartCount(c) != nullptr; },
    };
    // This is the one tag here that comes in two sizes. Each branch adds one creator, which makes
    // 28 at either width.
    if (width == 4)
        creators.push_back(
            [](CNiffForm& f, CNiffDataChunk* c) { return f.AddScorePartInfoLong(c) != nullptr; });
    else
        creators.push_back(
            [](CNiffForm& f, CNiffDataChunk* c) { return f.AddScorePartInfo(c) != nullptr; });
    return creators;
}

class NiffRandomTree : public ::testing::TestWithParam<unsigned>
{
};

// Makes 1500 weighted random steps on one form and checks after each that no error is set and that
// the sizes still agree, then hands the finished file to the tool.
TEST_P(NiffRandomTree, SizesFollowTheirContentAtEveryStep)
{
    const unsigned seed = GetParam();
    // The generator's sequence is fixed by the C++ standard, but the distribution's use of it is
    // not, so a seed is sure to repeat its tree only with the same standard library.
    std::mt19937 random(seed);
    // Odd seeds build with 4-byte offsets and even ones with 2-byte offsets.
    const int width = seed % 2 ? 4 : 2;
    const bool longOffsets = width == 4;
    // Answers an index from 0 to count - 1. The count must not be 0: count - 1 would wrap round to
    // the largest size_t, so callers check for emptiness first.
    auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };

    CNiffForm form(NiffFourCC("NIFF"));
    if (longOffsets)
        form.NewChunkLengthTableLong(form.SetupList());
    else
        form.NewChunkLengthTable(form.SetupList());
    CNiffStringTable* strings = form.NewStringTable(form.SetupList());
    // The empty string has to be the first one added. Chunks whose offsets are never set keep 0,
    // and this makes 0 the start of a real string.
    ASSERT_EQ(strings->AddString("", longOffsets), 0);
    CNiffListChunk* parts = form.NewPartsList();
    CNiffListChunk* fonts = form.NewFontsList();
    CNiffListChunk* info = form.NewInfoList();
    const std::vector<ChunkCreator> staffChunks = staffChunkCreators(width);
    const std::vector<TagCreator> tags = tagCreators(width);
    // The pointers are kept while the tree goes on growing, so tags and texts are also added to
    // chunks made long before and not just to the latest.
    std::vector<CNiffDataChunk*> chunks;
    std::vector<CNiffInfoChunk*> texts;

    using Step = std::function<void()>;
    // Each pair is a weight and an action. The weights sum to 74, so a staff chunk comes up in
    // about 30 of 74 steps. The actions capture by reference and keep their own preconditions,
    // because they can be drawn in any order.
    const std::vector<std::pair<int, Step>> steps = {
        {2, [&] { form.AddPage(); }},
        {3,
         [&] {
             if (form.PageCount() > 0)
                 form.AddSystem(int(pick(std::size_t(form.PageCount()))));
         }},
        {4,
         [&] {
             // May be drawn before there is a page, so the system count asked for the current page
             // is what decides whether there is anything to add to.
             const int page = form.CurrentPage();
             if (form.SystemCount(page) > 0)
                 form.AddStaff(int(pick(std::size_t(form.SystemCount(page)))), page);
         }},
        {30,
         [&] {
             // Without a current staff the creator would set the form's error, and the check after
             // the step would end the test.
             if (form.CurrentStaffList())
                 chunks.push_back(staffChunks[pick(staffChunks.size())](form));
         }},
        {20,
         [&] {
             // The list also holds parts, font descriptions, staff groupings and page headers, so
             // tags land outside the staves too.
             if (!chunks.empty()) {
                 EXPECT_TRUE(tags[pick(tags.size())](form, chunks[pick(chunks.size())]));
             }
         }},
        {8,
         [&] {
             // Up to four letters from a to c allow only 121 different texts, so repeats are
             // common and stored strings are asked for again. The small set also keeps the table
             // far below the reach of a 2-byte offset.
             std::string text(pick(5), 'a');
             for (char& c : text)
                 c = char('a' + pick(3));
             EXPECT_GE(strings->AddString(text, longOffsets), 0);
         }},
        {2,
         [&] {
             // The two creators return different pointer types, and the cast gives the conditional
             // a common one.
             chunks.push_back(longOffsets ? static_cast<CNiffDataChunk*>(form.NewPartLong(parts))
                                          : form.NewPart(parts));
         }},
        {1,
         [&] {
             chunks.push_back(longOffsets
                                  ? static_cast<CNiffDataChunk*>(form.NewFontDescriptionLong(fonts))
                                  : form.NewFontDescription(fonts));
         }},
        {1,
         [&] {
             // Each draw makes a new group list in the page's last system, so a system can come to
             // hold several.
             const int page = form.CurrentPage();
             if (form.SystemCount(page) > 0)
                 chunks.push_back(form.NewStaffGrouping(
                     form.NewGroupList(form.SystemList(page, form.SystemCount(page) - 1))));
         }},
        {1,
         [&] {
             if (form.PageCount() > 0)
                 chunks.push_back(form.NewPageHeader(form.PageList(form.PageCount() - 1)));
         }},
        {2,
         [&] {
             // A text chunk gets its text right after it is made; a later
             // one replaces it.
             CNiffInfoChunk* text = texts.empty() || pick(2) == 0
                                        ? texts.emplace_back(form.NewInfoIENG(info))
                                        : texts[pick(texts.size())];
             // Lengths from 0 to 5 cover the empty text and odd lengths, which RIFF pads to an
             // even size. A replacement may be shorter or longer than the old text, so sizes have
             // to shrink as well as grow.
             EXPECT_TRUE(text->SetText(std::string(pick(6), 't')));
         }},
    };
    int weights = 0;
    for (const auto& [weight, step] : steps)
        weights += weight;

    for (int n = 0; n < 1500; ++n) {
        // Lies between 0 and the sum of the weights less one, which guarantees that the loop below
        // stops at a valid step.
        int roll = int(pick(std::size_t(weights)));
        std::size_t chosen = 0;
        // Takes off weights until the roll falls inside one. A roll of 10 becomes 8, 5 and then 1
        // after the first three, and 1 is below 30, so the staff chunk step is chosen.
        while (roll >= steps[chosen].first)
            roll -= steps[chosen++].first;
        steps[chosen].second();
        // Checking right after the step ties a fault to the step that caused it, and the assertion
        // ends the run before later steps build on a broken tree.
        ASSERT_FALSE(form.HasError()) << "step " << n;
        const std::string broken = BrokenSizeRule(form);
        ASSERT_EQ(broken, "") << "step " << n;
    }
    // Makes sure the walk built a tree of some substance. With no staff for most of the run, the
    // checks above would pass on almost nothing.
    ASSERT_GT(chunks.size(), 100u);

    const std::string file = FileOf(form);
    EXPECT_EQ(file.size(), std::size_t(form.Size()) + 8);
    CTempFolder folder;
    // The tool reads the finished bytes afresh, which tests the written file and not just the
    // sizes held in memory.
    const ToolRun check = CheckFile(folder, file);
    // Only the first 2000 characters are shown, as a broken tree of this size could produce a very
    // long report.
    EXPECT_EQ(check.nExit, 0) << check.strOutput.substr(0, 2000);
}

// Three odd and three even seeds, so both offset widths are run three times.
INSTANTIATE_TEST_SUITE_P(Seeds, NiffRandomTree, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

} // namespace
