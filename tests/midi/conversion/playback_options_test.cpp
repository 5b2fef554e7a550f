// The converter's playback options, its mode flags and the playback tables
// of the "VOVDocument" block, with a recording MIDI link standing in for the
// conversion: which changes rebuild a score's MIDI image and which only
// store, and what a kind outside a table reads.

#include "midi/conversion/conversion_state.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/score_midi_link.h"
#include "platform/vov_document_tables.h"
#include "support/recording_midi_link.h"
#include "support/score_fixture.h"
#include "vovdoc/doc_open_save.h"
#include "vovdoc/emf_doc.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr int kMidiCreationText = 256;

// Each test starts from the options' initial values and the built-in block,
// and leaves them so.
class PlaybackOptions : public ::testing::Test
{
protected:
    PlaybackOptions() { restore(); }
    ~PlaybackOptions() override { restore(); }

    static void restore()
    {
        SetLockToTimeSigOption(1, nullptr, 0, 0);
        SetGraceNoteTimingOption(1, nullptr, 0, 0);
        SetSwingOption(0, nullptr, 0, 0);
        SetTrillOption(1, nullptr, 0, 0);
        ClearPlainNotesMode();
        ClearVoiceRepairMode();
        ResetVoiceOverflow();
        g_VovDocBlock = VovDocumentBlock{{kBuiltInVovDocument}};
    }

    RecordingMidiLink m_Link;
    TestScore m_Score;
};

struct OptionCase {
    const char* name;
    // What the case does; its result.
    std::function<int(ScoreContext* context)> act;
    int result;
    // The rebuilds it asks for: none, or one with this cursor and text.
    bool rebuilds;
    int cursor;
    int textId;
    // The option's value afterwards, read through its getter.
    std::function<int()> read;
    int value;
};

} // namespace

TEST_F(PlaybackOptions, StartWithTheirInitialValuesAndModesOff)
{
    EXPECT_EQ(GetLockToTimeSigOption(), 1);
    EXPECT_EQ(GetGraceNoteTimingOption(), 1);
    EXPECT_EQ(GetSwingOption(), 0);
    EXPECT_EQ(GetTrillOption(), 1);
    EXPECT_FALSE(GetPlainNotesMode());
    EXPECT_FALSE(GetVoiceRepairMode());
    EXPECT_FALSE(GetVoiceOverflow());
}

// A setter rebuilds only for a changed value with a score, and answers what
// the rebuild answered.
TEST_F(PlaybackOptions, ASetterRebuildsOnlyAChangedValueOfAScore)
{
    m_Link.m_nRebuildResult = 7;
    const OptionCase cases[] = {
        {"swing set to its value", [](ScoreContext* c) { return SetSwingOption(0, c, 0, 256); }, 0,
         false, 0, 0, GetSwingOption, 0},
        {"lock set to its value",
         [](ScoreContext* c) { return SetLockToTimeSigOption(1, c, 2, 256); }, 0, false, 0, 0,
         GetLockToTimeSigOption, 1},
        {"swing with no score only stores",
         [](ScoreContext*) { return SetSwingOption(1, nullptr, 0, kMidiCreationText); }, 0, false,
         0, 0, GetSwingOption, 1},
        {"trills down with no score only stores",
         [](ScoreContext*) { return SetTrillOption(0, nullptr, 0, 0); }, 0, false, 0, 0,
         GetTrillOption, 0},
        {"swing changed for a score",
         [](ScoreContext* c) { return SetSwingOption(1, c, 0, kMidiCreationText); }, 7, true, 0,
         kMidiCreationText, GetSwingOption, 1},
        {"lock changed for a score",
         [](ScoreContext* c) { return SetLockToTimeSigOption(0, c, 3, 0); }, 7, true, 3, 0,
         GetLockToTimeSigOption, 0},
        {"grace on the beat for a score",
         [](ScoreContext* c) { return SetGraceNoteTimingOption(0, c, 1, kMidiCreationText); }, 7,
         true, 1, kMidiCreationText, GetGraceNoteTimingOption, 0},
        {"trills down for a score",
         [](ScoreContext* c) { return SetTrillOption(0, c, 0, kMidiCreationText); }, 7, true, 0,
         kMidiCreationText, GetTrillOption, 0},
        {"any non-zero value is on",
         [](ScoreContext* c) { return SetSwingOption(5, c, 0, kMidiCreationText); }, 7, true, 0,
         kMidiCreationText, GetSwingOption, 1},
    };
    for (const OptionCase& row : cases) {
        SCOPED_TRACE(row.name);
        restore();
        m_Link.m_aRebuildCalls.clear();
        EXPECT_EQ(row.act(m_Score.context), row.result);
        EXPECT_EQ(row.read(), row.value);
        ASSERT_EQ(m_Link.m_aRebuildCalls.size(), row.rebuilds ? 1u : 0u);
        if (row.rebuilds) {
            EXPECT_EQ(m_Link.m_aRebuildCalls[0].context, m_Score.context);
            EXPECT_EQ(m_Link.m_aRebuildCalls[0].cursor, row.cursor);
            EXPECT_EQ(m_Link.m_aRebuildCalls[0].textId, row.textId);
        }
    }
}

// The tables answer a fixed value outside their kinds and ignore a setter
// there; a volume from the settings file never leaves the MIDI data range;
// new marks take the block's defaults through the link and without it.
TEST_F(PlaybackOptions, TablesAnswerOutsideTheirKindsAndHoldVolumesToMidiData)
{
    const VovDocumentBlock before = g_VovDocBlock;
    SetTempoMarkBpm(0, 99);
    SetTempoMarkBpm(9, 99);
    SetDynamicsVelocity(16, 50);
    SetDynamicsVelocity(-1, 50);
    EXPECT_EQ(g_VovDocBlock.m_abBytes, before.m_abBytes) << "a kind outside a table changed it";

    struct Row {
        const char* name;
        std::function<int()> read;
        int expected;
    };
    const Row rows[] = {
        {"dynamics kind 16", [] { return GetDynamicsVelocity(16); }, 85},
        {"dynamics kind -1", [] { return GetDynamicsVelocity(-1); }, 85},
        {"built-in dynamics kind 16", [] { return GetDefaultDynamicsVelocity(16); }, 85},
        {"tempo word 0", [] { return GetTempoMarkBpm(0); }, 120},
        {"tempo word 9", [] { return GetTempoMarkBpm(9); }, 120},
        {"built-in tempo word 9", [] { return GetTempoMarkDefaultBpm(9); }, 120},
        {"slur default", [] { return int{GetSpanMidiDefault(23)}; }, 25},
        {"hairpin default", [] { return int{GetSpanMidiDefault(25)}; }, 25},
        {"trill carries none", [] { return int{GetSpanMidiDefault(21)}; }, 0},
        {"tenuto default", [] { return int{GetTenutoDefault()}; }, 25},
        {"staccato default", [] { return int{GetStaccatoDefault()}; }, 72},
        {"fermata default", [] { return int{GetFermataDefault()}; }, 50},
        {"accent default", [] { return int{GetAccentDefault()}; }, 25},
        {"slur default of the real link", [] { return int{CScoreMidiLink().SpanMidiDefault(23)}; },
         25},
        {"stored volume 200",
         [] {
             g_VovDocBlock.SetByte(kDynamicsVolumeByte + 12, 200);
             return GetDynamicsVelocity(12);
         },
         127},
        {"volume set to 300",
         [] {
             SetDynamicsVelocity(4, 300);
             return int{g_VovDocBlock.Byte(kDynamicsVolumeByte + 4)};
         },
         127},
        {"volume set to -5",
         [] {
             SetDynamicsVelocity(4, -5);
             return GetDynamicsVelocity(4);
         },
         0},
        {"tempo word set",
         [] {
             SetTempoMarkBpm(8, 300);
             return GetTempoMarkBpm(8);
         },
         300},
        {"new slurs take a changed marking value",
         [] {
             g_VovDocBlock.SetByte(kMarkingValueByte, 40);
             return int{GetSpanMidiDefault(23)};
         },
         40},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.read(), row.expected) << row.name;

    // The same defaults without a link.
    const IMidiLink* previous = SetMidiLink(nullptr);
    g_VovDocBlock = before;
    EXPECT_EQ(GetSpanMidiDefault(25), 25);
    EXPECT_EQ(GetStaccatoDefault(), 72);
    SetMidiLink(&m_Link);
    EXPECT_EQ(previous, &m_Link);
}

// The program's one copy of the built-in tables is the one its settings
// start from.
TEST_F(PlaybackOptions, BuiltInTablesAreTheBlocksDefaults)
{
    for (int kind = 0; kind < kDynamicsKinds; ++kind) {
        EXPECT_EQ(GetDefaultDynamicsVelocity(kind), GetDynamicsVelocity(kind)) << "kind " << kind;
    }
    for (int kind = 1; kind <= kTempoWordKinds; ++kind) {
        EXPECT_EQ(GetTempoMarkDefaultBpm(kind), GetTempoMarkBpm(kind)) << "kind " << kind;
        EXPECT_EQ(GetTempoMarkDefaultBpm(kind), kind * 30);
    }
    EXPECT_EQ(GetDefaultDynamicsVelocity(7), 85);
    EXPECT_EQ(GetDefaultDynamicsVelocity(14), 125);
}

// The real link's mode flags are the converter's: plain notes while a save
// leaves articulations out, voice repair while a recognised score converts,
// and the overflow the conversion raises until the recognition resets it.
TEST_F(PlaybackOptions, TheRealLinkSwitchesTheConvertersModes)
{
    CScoreMidiLink link;
    link.SetMidiWithoutArticulations(true);
    EXPECT_TRUE(GetPlainNotesMode());
    link.SetMidiWithoutArticulations(false);
    EXPECT_FALSE(GetPlainNotesMode());

    link.SetVoiceRepairMode(true);
    EXPECT_TRUE(GetVoiceRepairMode());
    link.SetVoiceRepairMode(false);
    EXPECT_FALSE(GetVoiceRepairMode());

    EXPECT_FALSE(link.GetVoiceOverflow());
    RaiseVoiceOverflow();
    EXPECT_TRUE(link.GetVoiceOverflow());
    link.ResetVoiceOverflow();
    EXPECT_FALSE(GetVoiceOverflow());

    // Sync off switches the conversion off until it is switched on again.
    link.EnableMidiSync(false);
    EXPECT_TRUE(GetSyncOffMode());
    link.EnableMidiSync(true);
    EXPECT_FALSE(GetSyncOffMode());
}

namespace
{

// The real link, noting the plain-notes mode at each rebuild and at the
// write of the MIDI file, over a score taken to hold articulations (only
// then is there anything to leave out).
class PlainNotesLink : public CScoreMidiLink
{
public:
    bool HasPlayedArticulations(ScoreContext& /*context*/) override { return true; }
    int RebuildMidi(ScoreContext* /*context*/, int /*cursor*/, int /*textId*/) override
    {
        m_aPlainAtRebuild.push_back(GetPlainNotesMode());
        return 0;
    }
    int SaveMidiFile(ScoreHeader* /*header*/, ScoreContext* /*context*/,
                     const std::string& /*path*/, int /*selector*/) override
    {
        m_aPlainAtSave.push_back(GetPlainNotesMode());
        return 1;
    }
    std::vector<bool> m_aPlainAtRebuild;
    std::vector<bool> m_aPlainAtSave;
};

} // namespace

// Save As MIDI with "Remove Articulations": the file is written from a MIDI
// image of plain notes, and the image is built again with articulations.
TEST_F(PlaybackOptions, SavingAsMidiWithoutArticulationsWritesPlainNotesThenRebuilds)
{
    PlainNotesLink link;
    struct Restore {
        IMidiLink* link;
        ~Restore()
        {
            SetMidiLink(link);
            DefaultScoreFileHost().SetAppFlag(kFlagArticulationsKept, true);
        }
    } restore{SetMidiLink(&link)};
    CEMFDoc doc;
    ASSERT_TRUE(doc.CreateScore());
    doc.m_nDocKind = kDocKindMidiFormat1;
    DefaultScoreFileHost().SetAppFlag(kFlagArticulationsKept, false);
    EXPECT_FALSE(doc.OnSaveDocument("/nowhere/song.mid")) << "the score keeps its own file";
    EXPECT_EQ(link.m_aPlainAtRebuild, (std::vector<bool>{true, false}));
    EXPECT_EQ(link.m_aPlainAtSave, (std::vector<bool>{true}));
    EXPECT_FALSE(GetPlainNotesMode());
}
