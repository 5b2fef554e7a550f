/*
 * Checks how MIDI port and channel pairs are proposed, handed to voices and kept in step with the
 * usage table. The first tests set the bookkeeping by hand and ask for proposals; the next ones
 * fill staves with stem counts and let the assignment choose pairs; the last mixes thousands of
 * random operations and checks the bookkeeping after each one. A value of 255 for a port or
 * channel stands for no pair. Score cursor 0 holds the score part, so staves are selected through
 * cursor 1.
 */
#include "store/midi_channels.h"
#include "store/midi_ports.h"
#include "store/midi_solo.h"
#include "store/part_midi.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"
#include "voice_midi_helpers.h"

#include <bit>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>

namespace
{

using Pair = std::pair<int, int>;

} // namespace

// From a fresh start, for any usage table and any set of enabled outputs, the
// proposals give each free pair of the enabled ports exactly once before any
// pair comes again, and never the drum channel.
TEST(MidiChannels, ProposalsVisitEveryFreePairOnceAndNeverTheDrumChannel)
{
    // Ports are numbered by how many outputs are enabled, not by which bits are set: 0b1011 gives
    // ports 0, 1 and 2. An empty mask still counts as one port.
    const std::uint32_t masks[] = {1, 0, 0b11, 0b1011, 0xF0, 0x80000001u};
    // The two ends matter: with 0.0 every pair but those of the drum channel is free, and with 1.0
    // none is, which leads to the fallback pair below.
    const double usedShares[] = {0.0, 0.3, 0.9, 1.0};
    std::mt19937 random(20240611);
    for (std::uint32_t mask : masks) {
        OutputMaskScope outputs(mask);
        const int ports = std::max(1, std::popcount(mask));
        for (double share : usedShares) {
            for (int trial = 0; trial < 5; ++trial) {
                SCOPED_TRACE(testing::Message()
                             << "mask " << mask << ", used share " << share << ", trial " << trial);
                TestScore score({.scoreParts = 0});
                MidiBookkeeping& midi = score.context->m_Midi;
                std::bernoulli_distribution used(share);
                std::set<Pair> free;
                for (int p = 0; p < kMidiPorts; ++p) {
                    for (int ch = 0; ch < kMidiChannels; ++ch) {
                        // Ports that are not enabled get random marks as well, so some of their
                        // pairs look unused. They are not put in the set, and a proposal that
                        // names one fails the test.
                        midi.m_abUsage[p][ch] = used(random) ? 1 : 0;
                        if (midi.m_abUsage[p][ch] == 0 && p < ports && ch != kDrumChannel)
                            free.insert({p, ch});
                    }
                }
                std::set<Pair> proposed;
                // Goes about three times round the free pairs, so that the wrap-around is tried as
                // well: 2 free pairs give 9 calls. The added 3 keeps the loop running when nothing
                // is free.
                const int calls = 3 * static_cast<int>(free.size()) + 3;
                for (int call = 0; call < calls; ++call) {
                    // -1 is no valid port or channel, so a call that returns 1 without setting
                    // them is caught.
                    int port = -1;
                    int channel = -1;
                    ASSERT_EQ(NextFreeMidiChannel(score.context, &port, &channel), 1);
                    ASSERT_NE(channel, kDrumChannel);
                    if (free.empty()) {
                        // With nothing free the call still succeeds and gives the pair 0, 0,
                        // although that pair is in use.
                        ASSERT_EQ(Pair(port, channel), Pair(0, 0)) << "nothing free: port 0, 0";
                        continue;
                    }
                    ASSERT_EQ(free.count({port, channel}), 1u)
                        << "proposed " << port << "," << channel << ", which is not free";
                    // Only the first round must be free of repeats. Later calls may repeat a pair,
                    // but it still has to be a free one.
                    if (call < static_cast<int>(free.size())) {
                        ASSERT_TRUE(proposed.insert({port, channel}).second)
                            << "repeated " << port << "," << channel << " at call " << call;
                    }
                }
                // Each proposal was already found in the free set, so equality here shows that the
                // first round left none out.
                EXPECT_EQ(proposed, free);
            }
        }
    }
}

TEST(MidiChannels, AProposalWhosePairWasTakenMovesOn)
{
    TestScore score({.scoreParts = 0});
    MidiBookkeeping& midi = score.context->m_Midi;
    int port = -1;
    int channel = -1;
    NextFreeMidiChannel(score.context, &port, &channel);
    ASSERT_EQ(channel, 0);
    // Channel 1 would come next after 0. Marking it as used shows that the table is read again at
    // each call and not just once at the start.
    midi.m_abUsage[0][1] = 1; // taken by hand between two proposals
    NextFreeMidiChannel(score.context, &port, &channel);
    EXPECT_EQ(channel, 2);
}

TEST(MidiChannels, AProposalOutsideTheEnabledPortsStartsAgain)
{
    TestScore score({.scoreParts = 0});
    MidiBookkeeping& midi = score.context->m_Midi;
    // Port 5 is not among the enabled ones, so the saved place, channel 3 included, must be
    // dropped and the search begin again at 0, 0.
    midi.m_bNextPort = 5; // left from when more outputs were enabled
    midi.m_bNextChannel = 3;
    midi.m_nStep = 1;
    int port = -1;
    int channel = -1;
    ASSERT_EQ(NextFreeMidiChannel(score.context, &port, &channel), 1);
    EXPECT_EQ(Pair(port, channel), Pair(0, 0));
}

TEST(MidiChannels, AssignGivesUsedVoicesFreePairs)
{
    TestScore score({.staves = 3});
    ScoreContext* c = score.context;
    ASSERT_EQ(SelectScorePart(c, 0, 0), SL_SCOREPART);
    // The reference is taken through cursor 0, which is why the staves below are selected through
    // cursor 1.
    ScorePart& part = *c->m_aCursors[0].m_pScorePart;
    part.m_Master.m_nCount = 3;
    for (int s = 0; s < 3; ++s)
        part.m_Master.m_aEntries[s].m_bPart = static_cast<std::uint8_t>(s);
    // Rows are staves, which the table above maps to parts of the same number, and columns are
    // voices. Voices with stems are thus voice 0 of part 0 and voices 0 and 1 of part 1.
    const int stems[3][4] = {{2, 0, 0, 0}, {1, 4, 0, 0}, {0, 0, 0, 0}};
    for (int s = 0; s < 3; ++s) {
        ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, s));
        for (int v = 0; v < 4; ++v)
            GetStaveHeader(c, 1)->m_anVoiceStems[v] = static_cast<std::uint16_t>(stems[s][v]);
    }
    // This voice has no stems, so the in-use mark alone must save its pair. As it holds 0, 0, the
    // assignment has to start at channel 1.
    SetVoiceMidiChannel(c, 0, 0, 2, 0, 0, kRaw); // in use, keeps its pair
    SetVoicesInUse(c, 0, 0, 2, 1);
    SetVoiceMidiChannel(c, 0, 2, 0, 0, kDrumChannel, kRaw); // drums, not in use: kept
    SetVoiceMidiChannel(c, 0, 1, 3, 0, 12, kRaw);           // not in use: loses its pair
    SetVoiceMidiChannel(c, 0, 0, 3, 0, 13, kRaw);
    // The reservation does not help: this voice has no stems and is not in use, so it is expected
    // to lose channel 13 all the same.
    ReserveVoiceChannel(c, 0, 0, 3, 1);

    ASSERT_EQ(AssignMidiChannels(c), 1);
    struct Expect {
        int part, voice, port, channel;
    };
    // Channel 0 is held by voice 2 of part 0, so the three voices with stems get 1, 2 and 3, by
    // part and then by voice. The drum voice keeps channel 9, and the voices with neither stems
    // nor an in-use mark end without a pair.
    const Expect expected[] = {
        {0, 2, 0, 0}, {0, 0, 0, 1},     {1, 0, 0, 2},     {1, 1, 0, 3},
        {2, 0, 0, 9}, {1, 3, 255, 255}, {0, 3, 255, 255}, {2, 1, 255, 255},
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(part.m_aMidi[e.part][e.voice].m_bPort, e.port) << e.part << "," << e.voice;
        EXPECT_EQ(part.m_aMidi[e.part][e.voice].m_bChannel, e.channel) << e.part << "," << e.voice;
    }
    EXPECT_EQ(part.m_aMidi[0][0].m_bInUse, 0) << "in-use marks are not changed";
    EXPECT_EQ(c->m_Midi.m_bSoloPort, 255);
    ExpectBookkeepingConsistent(c);
}

TEST(MidiChannels, AssignLooksOnlyAtThePartsOfTheMasterTable)
{
    TestScore score({.staves = 2});
    ScoreContext* c = score.context;
    ASSERT_EQ(SelectScorePart(c, 0, 0), SL_SCOREPART);
    ScorePart& part = *c->m_aCursors[0].m_pScorePart;
    // Only part 0 is in the master table, while the system's own table below puts a stave with a
    // stem in part 1. If the assignment went by the system's table, that voice would get a pair.
    part.m_Master.m_nCount = 1;
    // The system has a table of its own that puts its second stave in part 1.
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 1));
    SystemStaffTable* own = &c->m_aCursors[1].m_pSystem->m_StaffTable;
    own->m_nDefined = 1;
    own->m_nCount = 2;
    own->m_aEntries[1].m_bPart = 1;
    GetStaveHeader(c, 1)->m_anVoiceStems[0] = 1;
    ASSERT_EQ(AssignMidiChannels(c), 1);
    EXPECT_EQ(part.m_aMidi[1][0].m_bPort, 255) << "part 1 lies beyond the master count";
}

// Random sequences of MIDI operations keep the bookkeeping consistent: the
// usage counts follow the in-use voices, a solo pair is always on some voice,
// and (in a score of one score part) the voices on one pair stay alike.
TEST(MidiChannels, RandomOperationsKeepTheBookkeeping)
{
    for (int scoreParts : {1, 2}) {
        SCOPED_TRACE(testing::Message() << scoreParts << " score parts");
        // Fixed seeds, 8 for one score part and 9 for two, give each run its own sequence.
        std::mt19937 random(7 + scoreParts);
        TestScore score({.scoreParts = scoreParts});
        ScoreContext* c = score.context;
        // Both bounds are included, so pick(0, 3) gives four values.
        auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        // One draw in five gives 255 in place of a voice from 0 to 3, so that the setters are
        // tried with that value too.
        auto voice = [&] { return pick(0, 4) == 4 ? 255 : pick(0, 3); };
        for (int step = 0; step < 3000; ++step) {
            SelectScorePart(c, 0, pick(0, scoreParts - 1));
            const int part = pick(0, 3);
            switch (pick(0, 9)) {
            case 0:
            case 1:
                // The ranges are kept small on purpose: two ports and four channels make 8 pairs
                // for 16 voices, so voices often end up sharing one. One draw in six gives 255 for
                // the port, and the same for the channel.
                SetVoiceMidiChannel(c, 0, part, voice(), pick(0, 5) == 0 ? 255 : pick(0, 1),
                                    pick(0, 5) == 0 ? 255 : pick(0, 3), kRaw);
                break;
            case 2:
            case 3:
                SetVoicesInUse(c, 0, part, voice(), pick(0, 1));
                break;
            case 4:
                SetVoiceFlag5(c, 0, part, voice(), pick(0, 1));
                break;
            case 5:
                SetVoiceVolume(c, 0, part, voice(), pick(0, 127));
                break;
            case 6:
                ReserveVoiceChannel(c, 0, part, pick(0, 3), pick(0, 3) != 0);
                break;
            case 7:
                // Kept rare, one time in 21 within this case, because a reset in every few steps
                // would leave little state to go wrong. The assignment in the last case is held
                // back in the same way.
                if (pick(0, 20) == 0)
                    ResetPartMidi(c, 0);
                else
                    SetVoiceProgram(c, 0, part, voice(), pick(0, 3));
                break;
            case 8: {
                int port = 0;
                int channel = 0;
                // Takes whatever pair is proposed, so this case also reaches channels outside the
                // small range drawn above.
                NextFreeMidiChannel(c, &port, &channel);
                SetVoiceMidiChannel(c, 0, part, voice(), port, channel, kRaw);
                break;
            }
            default:
                if (pick(0, 30) == 0)
                    AssignMidiChannels(c);
                else
                    SetPartPan(c, 0, part, pick(-64, 64));
            }
            // Runs after every step, so a failure points at the operation that caused it and not
            // at a later one.
            ExpectBookkeepingConsistent(c);
            if (scoreParts == 1) {
                ScorePartView only(c, 0);
                for (int p = 0; p < 4; ++p) {
                    for (int v = 0; v < 4; ++v) {
                        for (int q = 0; q < 4; ++q) {
                            for (int w = 0; w < 4; ++w) {
                                // These are copies, so clearing a field in them further down does
                                // not change the score.
                                VoiceMidi a = only.Voice(p, v);
                                VoiceMidi b = only.Voice(q, w);
                                // Leaves out voices without a valid pair, 255 among them, and
                                // voices on different pairs. Two voices without a pair need not be
                                // alike.
                                if (a.m_bPort >= kMidiPorts || a.m_bChannel >= kMidiChannels ||
                                    a.m_bPort != b.m_bPort || a.m_bChannel != b.m_bChannel)
                                    continue;
                                // Voices on one pair may differ in whether they are in use. The
                                // mark is made equal in both copies so that the byte comparison
                                // covers only what must match.
                                a.m_bInUse = b.m_bInUse = 0;
                                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                                    << "step " << step << ": " << p << "," << v << " and " << q
                                    << "," << w;
                            }
                        }
                    }
                }
            }
            // Stops at the first bad step. The checks above may record a failure without ending
            // the test, and the remaining steps would then repeat it thousands of times.
            if (testing::Test::HasFailure())
                FAIL() << "after step " << step;
        }
    }
}
