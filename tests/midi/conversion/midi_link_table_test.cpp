// The binding table: its twenty rows, compaction, the switch, contexts,
// naming after the score and back, and the current MIDI document.

#include "link_fixture.h"
#include "midi/conversion/score_midi_link.h"
#include "midi/playback/current_mid_doc.h"

#include <functional>
#include <string>

namespace
{

// Runs the table that ties a score, known by its header and context, to its MIDI document.
// NewScore makes a score, the fixture's Bind gives it a document, and the MidiLink calls are then
// asked what the binding holds. The table, its switch and the current document are reached through
// free functions, so a change made by one case stays in force for the next until it is undone.
class MidiLinkTableTest : public LinkFixture
{
public:
    // The returned reference stays good when further scores are added: growing the vector moves
    // the owning pointers, not the scores they point to. It ends when m_aScores is cleared.
    TestScore& NewScore()
    {
        m_aScores.push_back(std::make_unique<TestScore>());
        return *m_aScores.back();
    }
};

TEST_F(MidiLinkTableTest, TwentyOneBindingsRefuseTheLastAndRemovalMovesLaterRowsUp)
{
    // Filled in step with m_aScores, so docs[i] is the document of m_aScores[i]. The checks after
    // the removal rely on this pairing.
    std::vector<CMidDoc*> docs;
    for (int i = 0; i < kMaxMidiLinks; ++i)
        docs.push_back(Bind(NewScore()));
    // Takes index kMaxMidiLinks in m_aScores, one past the bound ones, so the loops over the bound
    // scores do not touch it.
    TestScore& extra = NewScore();
    // A full table answers 0, and the lookup that follows shows that the refused header left no
    // entry behind.
    EXPECT_EQ(MidiLinkCreateDoc(extra.header, extra.context), 0);
    EXPECT_EQ(MidiLinkFind(extra.header, nullptr), nullptr);

    // Removing the third row: every later row is still found with its own
    // document, and a row is free again.
    ASSERT_EQ(MidiLinkRemoveDoc(m_aScores[2]->header), 1);
    EXPECT_EQ(MidiLinkFind(m_aScores[2]->header, nullptr), nullptr);
    // Starts at 3 because removing index 2 shifts only what came after it. Comparing with the
    // remembered pointers catches a header that moved without its document.
    for (int i = 3; i < kMaxMidiLinks; ++i)
        EXPECT_EQ(MidiLinkFind(m_aScores[static_cast<std::size_t>(i)]->header, nullptr),
                  docs[static_cast<std::size_t>(i)])
            << i;
    EXPECT_EQ(MidiLinkCreateDoc(extra.header, extra.context), 1);
    EXPECT_EQ(MidiLinkCreateDoc(extra.header, extra.context), 0) << "bound twice";
}

// Each row is a small scenario run on the same fixture. They go through one loop, so a row starts
// from the table that the loop's cleanup left empty.
TEST_F(MidiLinkTableTest, EdgeCases)
{
    struct Row {
        const char* name;
        // Receives the fixture as an argument because the lambdas capture nothing. An ASSERT that
        // fails inside one returns from that lambda only, so the cleanup in the loop still runs.
        std::function<void(MidiLinkTableTest&)> check;
    };
    const Row rows[] = {
        {"null context keeps the stored one",
         [](MidiLinkTableTest& t) {
             TestScore& score = t.NewScore();
             CMidDoc* doc = t.Bind(score);
             ASSERT_NE(doc, nullptr);
             // A null context asks by header alone. It must not be stored in place of the real
             // one, in the row or in the document.
             EXPECT_EQ(MidiLinkFind(score.header, nullptr), doc);
             EXPECT_EQ(MidiLinkGetContext(score.header), score.context);
             EXPECT_EQ(doc->GetBoundContext(), score.context);
         }},
        {"another context replaces it in row and document",
         [](MidiLinkTableTest& t) {
             TestScore& score = t.NewScore();
             TestScore& other = t.NewScore();
             CMidDoc* doc = t.Bind(score);
             // This lookup also writes: a context that differs from the stored one is taken over
             // by the row, by the document and as the current context.
             EXPECT_EQ(MidiLinkFind(score.header, other.context), doc);
             EXPECT_EQ(MidiLinkGetContext(score.header), other.context);
             EXPECT_EQ(doc->GetBoundContext(), other.context);
             EXPECT_EQ(MidiLinkGetCurrentContext(), other.context);
         }},
        {"switched off: up to date, lookups fail, bound creation refused",
         [](MidiLinkTableTest& t) {
             TestScore& score = t.NewScore();
             TestScore& later = t.NewScore();
             t.Bind(score);
             // Marked out of date first, so that the answer 1 below can come only from the switch
             // and not from the binding's own flag.
             MidiLinkSetUpToDate(score.header, score.context, 0);
             // The call returns the state before it: 1 here because the table was on, and 0 when
             // it is switched on again below.
             EXPECT_EQ(MidiLinkEnable(0), 1);
             EXPECT_EQ(MidiLinkIsUpToDate(score.header, score.context), 1);
             EXPECT_EQ(MidiLinkFind(score.header, score.context), nullptr);
             EXPECT_EQ(MidiLinkHasDoc(score.header, score.context), 0);
             EXPECT_EQ(MidiLinkCreateDoc(later.header, later.context), 0);
             // Earlier documents may still be in the list, so the check is for growth by one and
             // not for a fixed size.
             const std::size_t before = t.m_Frames.m_aFreeStanding.size();
             // The null pair asks for a document tied to no score. The switch does not block that,
             // and the new document becomes the current one.
             EXPECT_EQ(MidiLinkCreateDoc(nullptr, nullptr), 1);
             ASSERT_EQ(t.m_Frames.m_aFreeStanding.size(), before + 1);
             EXPECT_EQ(t.m_Frames.m_aFreeStanding.back()->GetBoundHeader(), nullptr);
             EXPECT_EQ(GetCurrentMidiDoc(), t.m_Frames.m_aFreeStanding.back().get());
             EXPECT_EQ(MidiLinkEnable(1), 0);
             // The flag set before the switch went off is still 0: being off hides the binding's
             // state without changing it.
             EXPECT_EQ(MidiLinkIsUpToDate(score.header, score.context), 0);
         }},
        {"a header without a context (or the reverse) is refused",
         [](MidiLinkTableTest& t) {
             TestScore& score = t.NewScore();
             // Header and context must be both given or both null. Half a pair is turned down and
             // the header gets no row.
             EXPECT_EQ(MidiLinkCreateDoc(score.header, nullptr), 0);
             EXPECT_EQ(MidiLinkCreateDoc(nullptr, score.context), 0);
             EXPECT_EQ(MidiLinkGetContext(score.header), nullptr);
             EXPECT_EQ(MidiLinkCountUnbound(), 0);
         }},
        {"removing a null header removes nothing",
         [](MidiLinkTableTest& t) {
             TestScore& score = t.NewScore();
             t.Bind(score);
             EXPECT_EQ(MidiLinkRemoveDoc(nullptr), 0);
             EXPECT_NE(MidiLinkFind(score.header, nullptr), nullptr);
         }},
        {"a bound document is made whole without a main frame",
         [](MidiLinkTableTest& t) {
             TestScore& score = t.NewScore();
             CMidDoc* doc = t.Bind(score);
             ASSERT_NE(doc, nullptr);
             // After creation the document knows its header, is no longer busy, has at least one
             // track and is current, so a caller can use it at once.
             EXPECT_EQ(doc->GetBoundHeader(), score.header);
             EXPECT_TRUE(doc->IsBound());
             EXPECT_EQ(doc->m_nBusy, 0);
             EXPECT_GE(doc->GetSequence().GetTrackCount(), 1);
             EXPECT_EQ(GetCurrentMidiDoc(), doc);
         }},
        {"SONG.VOV is named SONG.mid, only in the file name",
         [](MidiLinkTableTest& t) {
             TestScore& score = t.NewScore();
             CMidDoc* doc = t.Bind(score);
             // The folder name also contains ".vov", so only the ending of the last path part may
             // be replaced. The match ignores case, and the stem SONG keeps its capitals.
             ASSERT_EQ(MidiLinkRenameDoc(score.header, score.context, "/home/x.vov.d/SONG.VOV",
                                         "SONG.VOV"),
                       1);
             EXPECT_EQ(doc->GetPathName(), "/home/x.vov.d/SONG.mid");
             EXPECT_EQ(doc->GetTitle(), "SONG.mid");
             // Path and title are converted separately: "Page.TIF" in one and "Page.tif" in the
             // other both end as "Page.mid".
             EXPECT_EQ(
                 MidiLinkRenameDoc(score.header, score.context, "/a.vov/Page.TIF", "Page.tif"), 1);
             EXPECT_EQ(doc->GetPathName(), "/a.vov/Page.mid");
             EXPECT_EQ(doc->GetTitle(), "Page.mid");
         }},
        {"the score document it mirrors names it",
         [](MidiLinkTableTest& t) {
             TestScore& score = t.NewScore();
             CMidDoc* doc = t.Bind(score);
             FakeBoundScore scoreDoc;
             // The title asked for below was not set by any rename in this row, so "Song.mid" has
             // to come through this score document.
             EXPECT_EQ(MidiLinkSetBoundScore(score.header, &scoreDoc), 1);
             EXPECT_EQ(doc->FindBoundScoreDoc(), &scoreDoc);
             doc->SetTitleFromScore();
             EXPECT_EQ(doc->GetTitle(), "Song.mid");
             // Takes the pointer back before scoreDoc, a local of this lambda, goes out of scope.
             // Otherwise the binding would keep the address of a dead object.
             EXPECT_EQ(MidiLinkSetBoundScore(score.header, nullptr), 1);
             EXPECT_EQ(doc->FindBoundScoreDoc(), nullptr);
             TestScore& unbound = t.NewScore();
             EXPECT_EQ(MidiLinkSetBoundScore(unbound.header, &scoreDoc), 0);
         }},
        {"a converted .rmi is named .vov",
         [](MidiLinkTableTest& t) {
             EXPECT_EQ(MidiLinkCreateDoc(nullptr, nullptr), 1);
             CMidDoc& doc = *t.m_Frames.m_aFreeStanding.back();
             doc.SetPathName("/music.mid/Tune.RMI");
             std::string path;
             std::string title;
             // No header is passed, as the names come from the current document, which is the one
             // just created. Again the folder's ".mid" must stay as it is.
             ASSERT_EQ(MidiLinkGetNotationNames(path, title), 1);
             EXPECT_EQ(path, "/music.mid/Tune.vov");
             EXPECT_EQ(title, "Tune.vov");
         }},
        {"a converted .midi, LilyPond's name, is named .vov",
         [](MidiLinkTableTest& t) {
             EXPECT_EQ(MidiLinkCreateDoc(nullptr, nullptr), 1);
             CMidDoc& doc = *t.m_Frames.m_aFreeStanding.back();
             doc.SetPathName("/music/Tune.midi");
             std::string path;
             std::string title;
             // The ending is four letters long here. Replacing only ".mid" would leave a stray "i"
             // in the result.
             ASSERT_EQ(MidiLinkGetNotationNames(path, title), 1);
             EXPECT_EQ(path, "/music/Tune.vov");
             EXPECT_EQ(title, "Tune.vov");
         }},
        {"view updates return their argument, bound or not",
         [](MidiLinkTableTest& t) {
             TestScore& score = t.NewScore();
             TestScore& unbound = t.NewScore();
             CMidDoc* doc = t.Bind(score);
             // An unusual value such as 5 shows that the argument itself comes back, not a 0 or 1
             // worked out from the binding.
             EXPECT_EQ(MidiLinkEnableViewUpdates(unbound.header, unbound.context, 5), 5);
             EXPECT_EQ(MidiLinkEnableViewUpdates(score.header, score.context, 0), 0);
             // The flag has the opposite sense of the argument: 0 sets it and 1 clears it.
             EXPECT_TRUE(doc->m_bNoConsole);
             EXPECT_EQ(MidiLinkEnableViewUpdates(score.header, score.context, 1), 1);
             EXPECT_FALSE(doc->m_bNoConsole);
         }},
        {"unbound operations fail",
         [](MidiLinkTableTest& t) {
             TestScore& score = t.NewScore();
             EXPECT_EQ(MidiLinkSetModifiedFlag(score.header, score.context, 1), 0);
             // Without a binding the answer is 0 while the table is on. Only the switched-off
             // table answers 1 for everything, as an earlier row shows.
             EXPECT_EQ(MidiLinkIsUpToDate(score.header, score.context), 0);
             EXPECT_EQ(MidiLinkEnsureUpToDate(score.header, score.context), 0);
             EXPECT_EQ(MidiLinkSetNotifyWindow(score.header, score.context, nullptr), 0);
             EXPECT_EQ(MidiLinkRenameDoc(score.header, score.context, "a.vov", "a.vov"), 0);
         }},
        {"the option word: default for later documents, per binding after",
         [](MidiLinkTableTest& t) {
             // The null pair sets the default that a document takes when it is bound, so this must
             // come before Bind.
             EXPECT_EQ(MidiLinkSetMidiOption(nullptr, nullptr, 1), 0);
             TestScore& score = t.NewScore();
             t.Bind(score);
             EXPECT_EQ(MidiLinkGetMidiOption(score.header, score.context), 1);
             // Made stale on purpose: once the option is 0, the binding reports itself up to date
             // although this flag was cleared.
             MidiLinkSetUpToDate(score.header, score.context, 0);
             EXPECT_EQ(MidiLinkSetMidiOption(score.header, score.context, 0), 1);
             EXPECT_EQ(MidiLinkGetMidiOption(score.header, score.context), 0);
             EXPECT_EQ(MidiLinkIsUpToDate(score.header, score.context), 1);
             // The default belongs to no binding, so the cleanup loop would not reset it, and
             // documents bound by later rows would start with 1.
             MidiLinkSetMidiOption(nullptr, nullptr, 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.check(*this);
        // Switched on again in case a row stopped early while the table was off.
        MidiLinkEnable(1);
        for (const auto& score : m_aScores)
            MidiLinkRemoveDoc(score->header);
        // Comes after the removals, since those need the headers of scores that this destroys.
        m_aScores.clear();
    }
}

TEST_F(MidiLinkTableTest, TemplateExtensionsSplitTheFilter)
{
    // The calls append to this one vector, so the expected list also fixes their order. Kind 3
    // adds nothing to it.
    std::vector<std::string> extensions;
    GetTemplateExtensions(kTemplateMidi, extensions);
    GetTemplateExtensions(kTemplateVov, extensions);
    GetTemplateExtensions(kTemplateImage, extensions);
    GetTemplateExtensions(3, extensions);
    EXPECT_EQ(extensions, (std::vector<std::string>{".mid", ".rmi", ".midi", ".vov", ".tif"}));
}

// The store's link binds, names and unbinds through the table, and makes
// the measure events of a bound score's staves.
TEST_F(MidiLinkTableTest, TheStoresLinkBindsThroughTheTable)
{
    CScoreMidiLink link;
    TestScore& score = NewScore();
    EXPECT_EQ(link.RenameScore(score.header, score.context, "/s/A.vov", "A.vov"), 0);
    ASSERT_EQ(link.BindScore(score.header, score.context), 1);
    // The table has room here, so the refusal is due to the header being bound already.
    EXPECT_EQ(link.BindScore(score.header, score.context), 0);
    CMidDoc* doc = MidiLinkFind(score.header, nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(link.RenameScore(score.header, score.context, "/s/A.vov", "A.vov"), 1);
    EXPECT_EQ(doc->GetTitle(), "A.mid");
    // A default request is enough to make an event. Handle 0 stands for failure, which is what the
    // same call gives after unbinding.
    const std::uint16_t handle = link.InsertVoiceEvent(score.header, score.context, {});
    EXPECT_NE(handle, 0) << "a bound score's staves become measure events";
    EXPECT_EQ(link.EventTime(score.header, score.context, 0, 0, handle), 0);
    link.UnbindScore(score.header);
    EXPECT_EQ(link.InsertVoiceEvent(score.header, score.context, {}), 0) << "unbound";
    EXPECT_EQ(MidiLinkFind(score.header, nullptr), nullptr);
}

// Before a tool runs, the store's link rebuilds a bound document that is out
// of step once, even while the tool holds MIDI sync off, and leaves the
// sync as it found it.
TEST_F(MidiLinkTableTest, TheStoresLinkBringsADocumentInStepOnceEvenWithSyncOff)
{
    CScoreMidiLink link;
    TestScore& score = NewScore();
    EXPECT_EQ(link.EnsureFresh(score.header, score.context), 0) << "unbound";
    ASSERT_EQ(link.BindScore(score.header, score.context), 1);
    FakeBoundScore scoreDoc;
    // The rebuild goes through this score document, whose counter is read at the end.
    ASSERT_EQ(MidiLinkSetBoundScore(score.header, &scoreDoc), 1);
    // Fetched while sync is still on, because a lookup returns null once it is off.
    CMidDoc* doc = MidiLinkFind(score.header, nullptr);
    ASSERT_NE(doc, nullptr);
    doc->m_bInStep = false;
    link.EnableMidiSync(false);
    EXPECT_EQ(link.EnsureFresh(score.header, score.context), 1);
    EXPECT_EQ(MidiLinkFind(score.header, nullptr), nullptr) << "sync is still off";
    // The document is in step by now, so this succeeds without a second rebuild; the counter below
    // must read 1, not 2.
    EXPECT_EQ(link.EnsureFresh(score.header, score.context), 1);
    link.EnableMidiSync(true);
    EXPECT_TRUE(doc->m_bInStep);
    EXPECT_EQ(scoreDoc.m_nRebuilds, 1) << "rebuilt once";
    // Undone before scoreDoc leaves scope, so the binding does not outlive the object it points
    // to.
    MidiLinkSetBoundScore(score.header, nullptr);
    link.UnbindScore(score.header);
}

} // namespace
