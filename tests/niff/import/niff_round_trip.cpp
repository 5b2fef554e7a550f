/*
 * Imports a NIFF file into a fresh score and compares two scores stave by stave. Events pass
 * through NiffCarried on both sides before they are compared, so what NIFF cannot carry does not
 * count as a difference. Signs are compared as they stand, so a caller has to put expected changes
 * into the first score's content itself. The content check runs the event comparison and then the
 * sign check, while the share only counts events that match.
 */
#include "niff_round_trip.h"

#include "niff/import/niff_import.h"
#include "support/scripted_message_box.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

namespace
{

// The events of stave s of both scores, compared one by one.
template <typename Compare>
void ForEachEventPair(const StaveContent& a, const StaveContent& b, Compare compare)
{
    // A failed assertion leaves only this helper, so the caller goes on to the next stave. That
    // stave then adds nothing to a share.
    ASSERT_EQ(b.aEvents.size(), a.aEvents.size());
    for (std::size_t e = 0; e < a.aEvents.size(); ++e)
        compare(e, NiffCarried(a.aEvents[e]), NiffCarried(b.aEvents[e]));
}

} // namespace

void ExpectSameSigns(const std::vector<StaveContent>& before, const std::vector<StaveContent>& after, bool ties)
{
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t s = 0; s < before.size(); ++s) {
        SCOPED_TRACE("stave " + std::to_string(s));
        const StaveContent& a = before[s];
        const StaveContent& b = after[s];
        EXPECT_EQ(b.aClefs, a.aClefs);
        EXPECT_EQ(b.aKeys, a.aKeys);
        EXPECT_EQ(b.aTimes, a.aTimes);
        EXPECT_EQ(b.aDynamics, a.aDynamics);
        EXPECT_EQ(b.aRepeats, a.aRepeats);
        EXPECT_EQ(b.aTempoWords, a.aTempoWords);
        if (ties) {
            EXPECT_EQ(b.nTies, a.nTies);
        }
    }
}

void ExpectSameContent(const std::vector<StaveContent>& before, const std::vector<StaveContent>& after,
                       bool ties)
{
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t s = 0; s < before.size(); ++s) {
        SCOPED_TRACE("stave " + std::to_string(s));
        ForEachEventPair(before[s], after[s], [](std::size_t e, const EventSeen& a, const EventSeen& b) {
            EXPECT_TRUE(SameEvent(a, b)) << "event " << e << ": " << a << " came back as " << b;
        });
    }
    ExpectSameSigns(before, after, ties);
}

EventShare SameEventShare(const std::vector<StaveContent>& before, const std::vector<StaveContent>& after)
{
    EventShare share;
    // Assertions need a void function and this one returns a value, so the test goes on and the
    // loop stops at the shorter list.
    EXPECT_EQ(after.size(), before.size());
    for (std::size_t s = 0; s < before.size() && s < after.size(); ++s) {
        SCOPED_TRACE("stave " + std::to_string(s));
        ForEachEventPair(before[s], after[s], [&](std::size_t, const EventSeen& a, const EventSeen& b) {
            ++share.nEvents;
            share.nSame += SameEvent(a, b) ? 1 : 0;
        });
    }
    return share;
}

std::vector<StaveContent> RoundTripContent(const std::string& path)
{
    // Takes the importer's messages. They are not checked here, so a caller sees a failure only as
    // empty content.
    ScriptedMessageBox box;
    CEMFDoc doc;
    if (!doc.CreateScore())
        return {};
    CNiffImport importer(doc, nullptr);
    if (!importer.Import(path))
        return {};
    return ContentOf(*doc.GetScore()->GetContext());
}
