// The properties dialogs' records: the two-value dialog's order rules and
// default buttons, the trill byte both ways, the arpeggio's positions, the
// Note Properties model over a stem, and the shared custom colours.

#include "dialogs/arpeggio_prop_dlg.h"
#include "dialogs/object_properties_dlg.h"
#include "dialogs/stem_prop_dlg.h"
#include "dialogs/trill_prop_dlg.h"
#include "platform/custom_colours.h"
#include "platform/vov_document_block.h"

#include <gtest/gtest.h>

namespace
{

// Puts the "VOVDocument" block back after a test that changes it.
class BlockKeep : public ::testing::Test
{
protected:
    // Runs after each test body, also when an ASSERT has left it early, so a changed default byte
    // doesn't leak into the next test.
    ~BlockKeep() override { g_VovDocBlock = m_Saved; }
    // Copied while the fixture is constructed, before the test body can write to the block.
    VovDocumentBlock m_Saved = g_VovDocBlock;
};

using ObjectPropertiesDlgTest = BlockKeep;
using TrillPropDlgTest = BlockKeep;
using ArpeggioPropDlgTest = BlockKeep;
using StemPropDlgTest = BlockKeep;

// The defaults 60 and 90 differ from the factory pair 50 and 105, so a check can tell which pair
// was copied. The opening values equal the factory pair, so a test of the reset has to move them
// first.
ObjectPropertiesDlg rising()
{
    ObjectPropertiesDlg d;
    d.bSecondAtLeastFirst = true;
    d.nMinimum = 10;
    d.nMaximum = 127;
    d.nFirst = 50;
    d.nSecond = 105;
    d.nDefaultFirst = 60;
    d.nDefaultSecond = 90;
    d.nFactoryFirst = 50;
    d.nFactorySecond = 105;
    return d;
}

} // namespace

TEST_F(ObjectPropertiesDlgTest, TheMovedSliderPullsTheOtherAlong)
{
    ObjectPropertiesDlg d = rising();
    // From 50 and 105, a first value of 120 passes the second, which is raised to 120 and not left
    // behind.
    d.MoveFirst(120);
    EXPECT_EQ(d.nSecond, 120) << "1156 above 1157 drags 1157 along";
    // Continues from 120 and 120. The slider being moved wins in this direction too: the second
    // goes to 30 and takes the first down with it.
    d.MoveSecond(30);
    EXPECT_EQ(d.nFirst, 30) << "1157 below 1156 drags 1156 down";
    d.MoveSecond(200);
    EXPECT_EQ(d.nSecond, 127) << "held to the range";
}

TEST_F(ObjectPropertiesDlgTest, BackToDefaultAndResetDefaults)
{
    ObjectPropertiesDlg d = rising();
    d.bHideNone = false;
    d.bDefaultNone = true;
    // Copies the default pair and, with the None box on offer, the default tick as well. The
    // second value becomes 90 even though its slider is then disabled.
    d.BackToDefault();
    EXPECT_EQ(d.nFirst, 60);
    EXPECT_EQ(d.nSecond, 90);
    EXPECT_TRUE(d.bNone);
    EXPECT_FALSE(d.SecondEnabled()) << "None ticked disables the second slider";
    // 70 is neither the default 60 nor the factory 50, so the last check shows that the reset
    // replaces the defaults and leaves the value being edited alone.
    d.nFirst = 70;
    d.ResetDefaults();
    EXPECT_EQ(d.nDefaultFirst, 50);
    EXPECT_EQ(d.nDefaultSecond, 105);
    EXPECT_TRUE(d.bDefaultsReset);
    EXPECT_FALSE(d.bDefaultNone);
    EXPECT_EQ(d.nFirst, 70) << "the values stay";
}

TEST_F(TrillPropDlgTest, TheSettingByteBothWays)
{
    struct Row {
        const char* szName;
        std::uint8_t bByte;
        int nMode;
        int nValue;
        bool bEnabled;
    };
    // The top two bits choose the mode and the rest is the value: 0x84 is 0x80 plus 4, 0x48 is
    // 0x40 plus 8, and 0x05 has neither bit and so is a fixed duration. In 0xC3 both bits are set;
    // 0x80 decides, and the value is 3 without either of them.
    const Row rows[] = {
        {"variable duration 4", 0x84, kTrillVariableDuration, 4, true},
        {"fixed number of divisions 8", 0x48, kTrillFixedDivisions, 8, true},
        {"fixed duration 5", 0x05, kTrillFixedDuration, 5, false},
        {"bit 7 wins over bit 6", 0xC3, kTrillVariableDuration, 3, true},
        {"a value of 0 opens at 1", 0x80, kTrillVariableDuration, 1, true},
    };
    for (const Row& row : rows) {
        TrillPropDlg d;
        d.SetFromByte(row.bByte);
        EXPECT_EQ(d.nMode, row.nMode) << row.szName;
        EXPECT_EQ(d.nValue, row.nValue) << row.szName;
        EXPECT_EQ(d.ValueEnabled(), row.bEnabled) << row.szName;
    }
    TrillPropDlg d;
    // The way back adds the mode bit to the value: 6 with no bit stays 0x06, and 8 with 0x40 gives
    // 0x48.
    d.nMode = kTrillFixedDuration;
    d.nValue = 6;
    EXPECT_EQ(d.ToByte(), 0x06) << "fixed duration keeps the value";
    d.nMode = kTrillFixedDivisions;
    d.nValue = 8;
    EXPECT_EQ(d.ToByte(), 0x48);
}

TEST_F(TrillPropDlgTest, DefaultsFutureFilesAndReset)
{
    // Byte 98 of the block holds the trill default in the same packed form, so BackToDefault has
    // to unpack 0x48 into divisions and 8.
    g_VovDocBlock.SetByte(98, 0x48);
    TrillPropDlg d;
    d.BackToDefault();
    EXPECT_EQ(d.nMode, kTrillFixedDivisions);
    EXPECT_EQ(d.nValue, 8);
    // Static, so it writes the block without a record: 132 is 0x84, a variable duration of 4. The
    // open record d still has its old mode and value.
    TrillPropDlg::ResetDefaults();
    EXPECT_EQ(g_VovDocBlock.Byte(98), 132);
    d.nMode = kTrillFixedDuration;
    d.nValue = 9;
    // Accept writes the default only when bFutureFiles is set. The first call must leave 132 in
    // place; the second stores 9, a fixed duration without a mode bit.
    d.Accept();
    EXPECT_EQ(g_VovDocBlock.Byte(98), 132) << "no future files, no default";
    d.bFutureFiles = true;
    d.Accept();
    EXPECT_EQ(g_VovDocBlock.Byte(98), 9);
}

TEST_F(ArpeggioPropDlgTest, SpreadValuesAndPositions)
{
    // Multiples of 32 up to 128 map to positions 0 to 4. Anything else opens in the middle and is
    // not rounded: 40 gives 2, although 32 at position 1 is nearer, and so does 200.
    const int values[][2] = {{0, 0}, {32, 1}, {64, 2}, {96, 3}, {128, 4}, {40, 2}, {200, 2}};
    for (const auto& value : values) {
        ArpeggioPropDlg d;
        d.SetSpreadValue(value[0]);
        EXPECT_EQ(d.nPosition, value[1]) << value[0];
    }
    ArpeggioPropDlg d;
    // The original value is not kept beside the position, so opening and saving changes 40:
    // position 2 times 32 is 64.
    d.SetSpreadValue(40);
    EXPECT_EQ(d.GetSpreadValue(), 64) << "40 is saved as 64";
    g_VovDocBlock.SetByte(109, 96);
    d.BackToDefault();
    EXPECT_EQ(d.nPosition, 3);
    ArpeggioPropDlg::ResetDefaults();
    EXPECT_EQ(g_VovDocBlock.Byte(109), 64);
}

TEST_F(StemPropDlgTest, ATenutoWithDontUseOpensOneTab)
{
    StemRecord stem{};
    stem.m_bArticulations = 0x20;
    // The tenuto byte is the second playback byte. 0x99 is 0x80 plus 25: the top bit is the "don't
    // use" tick, and the tab shows the 25 as 100 + 25 = 125.
    stem.m_abPlayback[1] = 0x99;
    CStemPropDlgModel d;
    d.LoadFromStem(stem);
    ASSERT_EQ(d.Tabs().size(), 1u);
    EXPECT_EQ(d.Tabs()[0].nKind, kStemPropTenuto);
    EXPECT_EQ(d.Tabs()[0].nValue, 125);
    EXPECT_TRUE(d.Tabs()[0].bDontUse);
}

TEST_F(StemPropDlgTest, PresentFlagsDecideTheTabs)
{
    struct Row {
        const char* szName;
        std::uint8_t bArticulations, bFermata, bBeams;
        std::vector<int> kinds;
    };
    // The beam byte packs two counts, one in each half. 0x21 is 2 and 1 and gets a tab; equal
    // counts, or a zero on one side as in 0x20, get none.
    const std::vector<Row> rows = {
        {"nothing", 0, 0, 0, {}},
        {"staccato and accent", 0x80 | 0x08, 0, 0, {kStemPropStaccato, kStemPropAccents}},
        {"fermata and unequal beams", 0, 0x02, 0x21, {kStemPropFermata, kStemPropBeam}},
        {"equal beams", 0, 0, 0x22, {}},
        {"beams on one side only", 0, 0, 0x20, {}},
    };
    for (const Row& row : rows) {
        StemRecord stem{};
        stem.m_bArticulations = row.bArticulations;
        stem.m_bFermataBowing = row.bFermata;
        stem.m_bBeams = row.bBeams;
        CStemPropDlgModel d;
        d.LoadFromStem(stem);
        // Gathered in tab order, so the comparison checks the order and number of tabs as well as
        // their kinds.
        std::vector<int> kinds;
        for (const StemPropTab& tab : d.Tabs())
            kinds.push_back(tab.nKind);
        EXPECT_EQ(kinds, row.kinds) << row.szName;
        EXPECT_EQ(d.AnyPresent(), !row.kinds.empty()) << row.szName;
    }
}

TEST_F(StemPropDlgTest, TheBeamSideSwapsTheCounts)
{
    StemRecord stem{};
    stem.m_bBeams = 0x21;
    CStemPropDlgModel d;
    d.LoadFromStem(stem);
    EXPECT_EQ(d.BeamSide(), 0) << "2 and 1: left beam";
    // Choosing the other side exchanges the two halves of the byte, so 0x21 comes back as 0x12.
    // Accept runs before StoreToStem, as it does after OK.
    d.SetBeamSide(1);
    d.Accept();
    d.StoreToStem(stem);
    EXPECT_EQ(stem.m_bBeams, 0x12);
}

TEST_F(StemPropDlgTest, OkBuildsBytesDefaultsAndApplyToAll)
{
    StemRecord stem{};
    stem.m_bArticulations = 0x80 | 0x20;
    stem.m_abPlayback[0] = 72;
    stem.m_abPlayback[1] = 25;
    CStemPropDlgModel d;
    d.LoadFromStem(stem);
    // Staccato is tab 0 and tenuto tab 1. Staccato stores its value as it is, so 60 stays 60,
    // while tenuto takes off 100 and adds the tick: 140 becomes 40 with 0x80 set.
    d.Tabs()[0].nValue = 60;
    d.Tabs()[0].bApplyToAll = true;
    d.Tabs()[1].nValue = 140;
    d.Tabs()[1].bDontUse = true;
    d.Tabs()[1].bFutureFiles = true;
    d.Accept();
    EXPECT_TRUE(d.HasApplyToAll());
    EXPECT_EQ(d.PerformanceByte(kStemPropStaccato), 60);
    EXPECT_EQ(d.PerformanceByte(kStemPropTenuto), 0x80 | 40);
    EXPECT_EQ(g_VovDocBlock.Byte(105), 0x80 | 40) << "tenuto default for future files";
    // This stem has no articulation bits, and its tenuto byte is 7 so that an unwanted write would
    // show. Only the tab with bApplyToAll set may change it.
    StemRecord other{};
    other.m_abPlayback[1] = 7;
    d.ApplyToAllStems(other);
    EXPECT_EQ(other.m_abPlayback[0], 60) << "a stem without a staccato too";
    EXPECT_EQ(other.m_abPlayback[1], 7) << "tenuto not applied to all";
    // Reset defaults writes the built-in amount at once.
    StemPropTab fermata;
    // The reset is static and picks the byte from nKind alone, so a tab built by hand is enough.
    // 80 is put there first to make the write of 50 visible.
    fermata.nKind = kStemPropFermata;
    g_VovDocBlock.SetByte(106, 80);
    CStemPropDlgModel::ResetDefaults(fermata);
    EXPECT_EQ(g_VovDocBlock.Byte(106), 50);
}

TEST(CustomColours, AFreshListAndRemembering)
{
    // The list is shared by the whole program, so the test starts from a known state: slots 0 to 6
    // are preset and the free ones begin at 7.
    ResetCustomColours();
    EXPECT_EQ(CustomColours()[0], 0x00f0ffffu);
    EXPECT_EQ(CustomColours()[6], 0x00f0f0f0u);
    EXPECT_EQ(CustomColours()[7], kFreeColourSlot);
    EXPECT_EQ(RememberCustomColour(0x00f0fff0), 1) << "already there";
    // The colour lands in slot 7 while the call returns 0, so the result is not the slot of a
    // newly added colour.
    EXPECT_EQ(RememberCustomColour(0x00123456), 0);
    EXPECT_EQ(CustomColours()[7], 0x00123456u) << "the first free slot";
    // Slot 8 takes colour 1 and slot 15 takes colour 8, which fills the list exactly. The next new
    // colour then has no free slot left.
    for (std::uint32_t colour = 1; colour <= 8; ++colour)
        RememberCustomColour(colour);
    EXPECT_EQ(CustomColours()[15], 8u);
    EXPECT_EQ(RememberCustomColour(0x00abcdef), 0);
    EXPECT_EQ(CustomColours()[0], 0x00abcdefu) << "a full list replaces slot 0";
    ResetCustomColours();
}
