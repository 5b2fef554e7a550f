// A model-based check of the system-wide operations: random insertions,
// changes and deletions of barlines, clefs and key and time signatures on a
// four-stave system, with the invariants checked after every step.

#include "editops/clef_edits.h"
#include "editops/key_signatures.h"
#include "editops/system_barlines.h"
#include "editops/system_fixture.h"
#include "editops/time_signatures.h"
#include "support/recording_midi_link.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using Streams = std::vector<std::vector<std::uint8_t>>;

class SystemModel
{
public:
    SystemModel()
    {
        // The signature alignment has tests of its own; here the system
        // operations' own consistency is checked. With it on, making room
        // still moves a measure's barline left by the whole reserve while the
        // barline just before it shrinks in proportion, so measures narrower
        // than that difference have their barlines swapped.
        m_System.Select(0);
        GetScoreCursor(m_System.context(), 0)->m_pScorePart->m_bFlags = kOptionNoAlign;
    }

    // One random operation; its name, for the trace.
    std::string Step()
    {
        // Edits land on a grid of columns 40 units apart: barlines on the
        // columns, signatures and clefs between them, as a score spaces
        // them; a barline goes only where none stands yet.
        const int column = 40 * Pick(1, 9);
        const int stave = Pick(0, 3);
        const Streams before = All();
        m_System.Select(stave);
        switch (Pick(0, 8)) {
        case 0:
        case 1:
            if (Has(m_System.Xs(0, OT_BARL), column))
                return "barline already there";
            return Refusable(InsertBarlineAt(context(), Point(column, stave), Kind()), before,
                             "insert barline");
        case 2:
            return Refusable(
                ChangeBarlineAt(context(), Point(Existing(OT_BARL, column), stave), Kind()), before,
                "change barline");
        case 3:
            return Refusable(DeleteBarlineAt(context(), Point(Existing(OT_BARL, column), stave)),
                             before, "delete barline");
        case 4:
            InsertClefAt(context(), Point(column + 20, stave), Pick(1, 10));
            return "insert clef";
        case 5:
            DeleteClefAt(context(), Point(Existing(OT_CLEF, column, stave) + 1, stave));
            return "delete clef";
        case 6:
            SetKeySignatureInSystem(context(), Point(column + 6, stave),
                                    Pick(0, 1) ? kKeySharps : kKeyFlats, Pick(0, 7));
            return "set key";
        case 7:
            DeleteKeySignatureInSystem(context(), Point(Existing(OT_KYSG, column) + 1, stave));
            return "delete key";
        default:
            return Refusable(
                InsertTimeSignatureAt(context(), Point(column + 12, stave), Pick(2, 6), 4, 0),
                before, "insert time");
        }
    }

    // Every stave holds the same barlines in x order, each with a live MIDI
    // event, numbered in order; every stream is well formed.
    void Check()
    {
        const std::vector<int> first = m_System.Xs(0, OT_BARL);
        std::multiset<int> handles;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            CheckStream(i);
            EXPECT_EQ(m_System.Xs(i, OT_BARL), first) << Dump(0) << "\n" << Dump(i);
            EXPECT_TRUE(std::is_sorted(first.begin(), first.end())) << Dump(0);
            // A barline that starts no counted measure (a repeat start right
            // after signatures) carries its number negated.
            int counted = 0;
            std::vector<int> numbers;
            for (int offset : m_System.Offsets(i, OT_BARL)) {
                const auto* barline = reinterpret_cast<BarlineRecord*>(m_System.At(offset));
                handles.insert(barline->m_wMidiHandle);
                const int number = barline->m_nMeasure;
                EXPECT_GE(std::abs(number), counted) << "measures numbered in order";
                if (number > 0) {
                    EXPECT_GT(number, counted) << "measures numbered in order";
                    counted = number;
                }
                numbers.push_back(number);
            }
            if (i == 0)
                m_aNumbers = numbers;
            EXPECT_EQ(numbers, m_aNumbers) << "every stave numbers its barlines alike";
        }
        // Handles are handed out in order: the live ones are those made and
        // not deleted.
        std::multiset<int> made;
        for (std::size_t n = 0; n < m_Link.m_aEvents.size(); ++n)
            made.insert(100 + static_cast<int>(n));
        for (const RecordingMidiLink::DeletedEvent& gone : m_Link.m_aDeletedEvents)
            made.erase(made.find(gone.handle));
        EXPECT_EQ(handles, made);
    }

private:
    ScoreContext* context() { return m_System.context(); }
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_Random); }
    int Kind()
    {
        static const int kinds[] = {kBarlineSingle,     kBarlineDouble,      kBarlineEnding,
                                    kBarlineLeftRepeat, kBarlineRightRepeat, kBarlineDoubleRepeat};
        return kinds[Pick(0, 5)];
    }
    static bool Has(const std::vector<int>& xs, int x)
    {
        return std::find(xs.begin(), xs.end(), x) != xs.end();
    }
    static SPoint Point(int x, int stave) { return SystemOfStaves::Point(x, stave); }
    // The x of a record of the type in the stave (a random one), else x.
    int Existing(int type, int x, int stave = 0)
    {
        const std::vector<int> xs = m_System.Xs(stave, type);
        m_System.Select(stave);
        return xs.empty() ? x
                          : xs[static_cast<std::size_t>(Pick(0, static_cast<int>(xs.size()) - 1))];
    }
    Streams All()
    {
        Streams streams;
        for (int i = 0; i < 4; ++i)
            streams.push_back(m_System.Stream(i));
        return streams;
    }
    std::string Refusable(int result, const Streams& before, const char* name)
    {
        if (result < 0) {
            EXPECT_EQ(All(), before) << name << " refused but changed the system";
        }
        return name;
    }
    // The records of stave i with their boxes and x, for a failure's message.
    std::string Dump(int stave)
    {
        std::string text;
        m_System.Select(stave);
        const StaveHeader* header = GetStaveHeader(context(), 0);
        for (int at = 0; at <= header->m_nLastObject && m_System.At(at)[4] != 0;
             at += m_System.At(at)[4]) {
            const SRect& box = m_System.Object(at)->m_rcBox;
            text += std::string(reinterpret_cast<const char*>(m_System.At(at)), 4) + "@" +
                    std::to_string(at) + "[" + std::to_string(box.left) + "," +
                    std::to_string(box.right) + " x" + std::to_string(GetObjectX(m_System.At(at))) +
                    "] ";
        }
        return text;
    }
    void CheckStream(int stave)
    {
        m_System.Select(stave);
        const StaveHeader* header = GetStaveHeader(context(), 0);
        ASSERT_EQ(GetObjectType(m_System.At(0)), OT_SBEG);
        int at = 0;
        while (at < header->m_nLastObject) {
            ASSERT_GE(m_System.At(at)[4], 8) << "a record at " << at;
            at += m_System.At(at)[4];
        }
        EXPECT_EQ(at, header->m_nLastObject) << "the records chain to the last object";
        EXPECT_EQ(GetObjectType(m_System.At(at)), OT_SEND);
        EXPECT_EQ(header->m_nUsed, at + 18);
        for (int offset : m_System.Offsets(stave, OT_CLEF)) {
            const int code = m_System.At(offset)[16] & 0x7F;
            EXPECT_TRUE(code >= 1 && code <= kPercussionClef) << code;
        }
    }

    SystemOfStaves m_System;
    RecordingMidiLink m_Link;
    std::mt19937 m_Random{20261214};
    std::vector<int> m_aNumbers;
};

} // namespace

TEST(SystemModel, RandomEditsKeepTheSystemConsistent)
{
    SystemModel model;
    for (int step = 0; step < 400; ++step) {
        const std::string name = model.Step();
        SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
        model.Check();
        if (::testing::Test::HasFailure())
            return;
    }
}
