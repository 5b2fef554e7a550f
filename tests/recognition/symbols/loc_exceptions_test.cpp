// The exceptions of the localizers: their texts, and which handler takes
// which root.

#include "recognition/symbols/loc_exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

// The exceptions do not share one root, so a row holds a callable that builds its own exception
// and returns the text, rather than a pointer to a common base.
struct DescriptionCase {
    const char* name;
    std::function<std::string()> describe;
    const char* expected;
};

TEST(LocExceptions, DescriptionsFillTheirFormats)
{
    // Exceptions built from a number or a rectangle print it in parentheses after the class name,
    // the rectangle as left, top, right, bottom; the others give the bare name.
    const DescriptionCase cases[] = {
        {"bad num", [] { return CLocExc_BadNum(-3).GetDescription(); }, "CLocExc_BadNum(-3)"},
        {"bad stave", [] { return CLocExc_BadNumStave(64).GetDescription(); }, "CLocExc_BadNumStave(64)"},
        {"bad stem", [] { return CLocExc_BadNumStem(256).GetDescription(); }, "CLocExc_BadNumStem(256)"},
        {"bad note", [] { return CLocExc_BadNumNote(16).GetDescription(); }, "CLocExc_BadNumNote(16)"},
        {"bad buffer", [] { return CLocExc_BadStaveParamsTrBufNum(11).GetDescription(); },
         "CLocExc_BadStaveParamsTrBufNum(11)"},
        {"bad rect", [] { return CLocExc_BadRect(LRect{0, 5, 0, 9}).GetDescription(); },
         "CLocExc_BadRect(0,5,0,9)"},
        {"no buffers", [] { return CLocExc_BadStaveParamsTrBuf().GetDescription(); },
         "CLocExc_BadStaveParamsTrBuf"},
        {"cut", [] { return CLocExc_BadStaveParamsCut().GetDescription(); }, "CLocExc_BadStaveParamsCut"},
        {"params", [] { return CLocExc_BadStaveParams().GetDescription(); }, "CLocExc_BadStaveParams"},
        {"memory", [] { return CLocExc_NoMemory().GetDescription(); }, "CLocExc_NoMemory"},
        {"stem", [] { return CLocExc_NoEmptyStem().GetDescription(); }, "CLocExc_NoEmptyStem"},
        {"beam stems", [] { return CLocExc_NoStemsInBeam().GetDescription(); }, "CLocExc_NoStemsInBeam"},
        {"note", [] { return CLocExc_NoEmptyNote().GetDescription(); }, "CLocExc_NoEmptyNote"},
        {"taken", [] { return CLocExc_NoTakenNote().GetDescription(); }, "CLocExc_NoTakenNote"},
        {"try", [] { return CLocExc_NoEmptyNoteTry().GetDescription(); }, "CLocExc_NoEmptyNoteTry"},
        {"beam", [] { return CLocExc_NotRecognizedBeam().GetDescription(); }, "CLocExc_NotRecognizedBeam"},
    };
    for (const DescriptionCase& c : cases)
        EXPECT_EQ(c.describe(), c.expected) << c.name;
}

// Which root a throw reaches: 1 for the CLocExc handler, 2 for the
// CLocExc_BadNum handler, 3 for neither.
template <class E> int HandlerTaking(const E& exception)
{
    try {
        try {
            throw exception;
        } catch (const CLocExc&) {
            // What this handler does not match passes on to the outer ones, so a result of 2 also
            // proves that CLocExc did not take the exception.
            return 1;
        }
    } catch (const CLocExc_BadNum&) {
        return 2;
    } catch (...) {
        return 3;
    }
}

TEST(LocExceptions, TheTwoRootsAreCaughtApart)
{
    // The names do not show the root: CLocExc_BadStaveParamsTrBuf, for missing buffers, belongs to
    // CLocExc, while CLocExc_BadStaveParamsTrBufNum, for a bad buffer number, belongs to
    // CLocExc_BadNum. Code that must stop both kinds needs two handlers.
    EXPECT_EQ(HandlerTaking(CLocExc_NoEmptyStem()), 1);
    EXPECT_EQ(HandlerTaking(CLocExc_BadRect(LRect{})), 1);
    EXPECT_EQ(HandlerTaking(CLocExc_BadStaveParamsTrBuf()), 1);
    // A handler for CLocExc never takes the index guards.
    EXPECT_EQ(HandlerTaking(CLocExc_BadNumStem(3)), 2);
    EXPECT_EQ(HandlerTaking(CLocExc_BadNumStave(64)), 2);
    EXPECT_EQ(HandlerTaking(CLocExc_BadNumNote(16)), 2);
    EXPECT_EQ(HandlerTaking(CLocExc_BadStaveParamsTrBufNum(11)), 2);
    EXPECT_EQ(HandlerTaking(CLocLostLocalizerAllocateError()), 3);
}

TEST(LocExceptions, AGuardCarriesItsIndexToAHandlerNamingItsType)
{
    try {
        // 300 is above 255, so an index narrowed to an unsigned byte would come back as 44 and
        // fail the check.
        throw CLocExc_BadNumStem(300);
    } catch (const CLocExc_BadNumStem& e) {
        EXPECT_EQ(e.Index(), 300);
        return;
    }
}

} // namespace
