// The palettes' layout as rectangles: the built-in default, its move into
// the work area, the cascade of a palette opened on another's place, the
// clamping of applying, and the layout kept in the settings between runs.

#include "../platform/settings_test_file.h"
#include "editing/editor_state.h"
#include "editing/palette_layout.h"
#include "editor_host_fake.h"

#include <gtest/gtest.h>

namespace
{

struct DefaultPlaceRow {
    const char* szPalette;
    PalettePlace place;
};

// The rows are in palette order, because the tests use the same index for this table, the packed
// layout and the host's bars. Only Notes, Rests and Barlines & Repeats are visible.
const DefaultPlaceRow kDefaultPlaces[kPaletteBarCount] = {
    {"Notes", {0, 0, 2, true}},
    {"Rests", {0, 316, 2, true}},
    {"Articulations", {58, 74, 2, false}},
    {"Clefs", {116, 74, 2, false}},
    {"Barlines & Repeats", {0, 478, 2, true}},
    {"Signatures", {174, 74, 2, false}},
    {"Rhythmic Groups", {58, 332, 2, false}},
    {"Dynamics", {232, 74, 1, false}},
    {"Tempo", {290, 74, 1, false}},
    {"Text and Tools", {365, 74, 2, false}},
    {"Reserved", {488, 74, 2, false}},
};

// Unpacks the word and compares field by field, so a failure names the coordinate or flag that
// differs instead of showing two packed numbers.
void expectPlace(std::uint32_t word, const PalettePlace& expected)
{
    const PalettePlace place = UnpackPalettePlace(word);
    EXPECT_EQ(place.x, expected.x);
    EXPECT_EQ(place.y, expected.y);
    EXPECT_EQ(place.nColumns, expected.nColumns);
    EXPECT_EQ(place.bVisible, expected.bVisible);
}

TEST(PaletteLayout, TheBuiltInDefaultDecodesToTheElevenPlaces)
{
    const PackedPaletteLayout layout = DefaultPaletteLayout();
    for (int i = 0; i < kPaletteBarCount; ++i) {
        SCOPED_TRACE(kDefaultPlaces[i].szPalette);
        expectPlace(layout[i], kDefaultPlaces[i].place);
    }
}

TEST(PaletteLayout, PackingCutsFieldsAndCountsNegativePlacesAsZero)
{
    expectPlace(PackPalettePlace({-5, -1, 2, true}), {0, 0, 2, true});
    // Positions keep 12 bits and columns 7: 4096 + 7 becomes 7, 4095 just fits, and 128 + 3
    // becomes 3. The excess must not spill into the neighbouring field.
    expectPlace(PackPalettePlace({4096 + 7, 4095, 128 + 3, false}), {7, 4095, 3, false});
    // The byte form is what gets stored, so the default layout has to come back from it unchanged.
    const auto bytes = PaletteLayoutBytes(DefaultPaletteLayout());
    PackedPaletteLayout read{};
    ReadPaletteLayoutBytes(bytes, read);
    EXPECT_EQ(read, DefaultPaletteLayout());
}

TEST(PaletteLayout, WorkAreaOffsetsWrapInTwelveBitsWithoutTouchingColumnsOrVisibility)
{
    PackedPaletteLayout layout{};
    layout[0] = PackPalettePlace({4000, 100, 5, true});
    layout[1] = PackPalettePlace({10, 4090, 1, false});
    const PackedPaletteLayout moved = OffsetLayout(layout, 200, 30);
    // 4000 + 200 = 4200 wraps to 104, and in the next row 4090 + 30 = 4120 wraps to 24. A carry
    // out of the twelve bits would change the column count or the visible flag.
    expectPlace(moved[0], {(4000 + 200) & 0xfff, 130, 5, true});
    expectPlace(moved[1], {210, (4090 + 30) & 0xfff, 1, false});
}

TEST(PaletteLayout, APaletteOpenedOnAnotherCascadesBySixteenPixels)
{
    const SPoint open[] = {{58, 74}, {74, 90}, {300, 300}};
    // The search repeats until the place is free: (58, 74) is taken, (74, 90) is taken as well,
    // and (90, 106) is not. A place nobody uses is returned as it is.
    const SPoint place = CascadePlace({58, 74}, open);
    EXPECT_EQ(place.x, 90);
    EXPECT_EQ(place.y, 106);
    const SPoint free = CascadePlace({10, 10}, open);
    EXPECT_EQ(free.x, 10);
    EXPECT_EQ(free.y, 10);
}

// A frame before clamping and the top left corner expected after it; the size is not expected to
// change, so only the corner is compared.
struct ClampRow {
    const char* szName;
    LRect rcFrame;
    SPoint expected;
};

TEST(PaletteLayout, ClampingKeepsAFrameInTheWorkAreaButLetsHalfHangBelow)
{
    // The area starts away from (0, 0), so a clamp that used its width and height instead of its
    // edges would fail. On the right, 1050 is 50 too far, which moves left from 990 to 940. At the
    // bottom a 200-pixel frame may start no lower than 800 - 100 = 700, so 700 stays and 760 moves
    // up.
    const LRect work{20, 30, 1000, 800};
    const ClampRow rows[] = {
        {"inside stays", {100, 100, 160, 300}, {100, 100}},
        {"left of the area", {-40, 100, 20, 300}, {20, 100}},
        {"above the area", {100, 0, 160, 200}, {100, 30}},
        {"past the right edge", {990, 100, 1050, 300}, {940, 100}},
        {"half below the bottom stays", {100, 700, 160, 900}, {100, 700}},
        {"more than half below", {100, 760, 160, 960}, {100, 700}},
    };
    for (const ClampRow& row : rows) {
        SCOPED_TRACE(row.szName);
        const SPoint place = ClampIntoWorkArea(row.rcFrame, work);
        EXPECT_EQ(place.x, row.expected.x);
        EXPECT_EQ(place.y, row.expected.y);
    }
}

class PaletteStateTest : public ::testing::Test
{
protected:
    // The settings file is declared first and the state last, so the state is destroyed while the
    // host and the settings still exist.
    PaletteStateTest() { m_State.SetHost(&m_Host); }

    void applyDefault()
    {
        // Shifts the layout by the work area's corner before applying it, so a test that needs
        // another work area must set it before calling this.
        m_State.OffsetPaletteLayout();
        // With false the call applies the layout to the host's palettes; with true it goes the
        // other way and records their frames into the layout.
        m_State.SavePaletteLayout(false);
    }

    TempSettingsFile m_Settings;
    CFakeEditorHost m_Host;
    CEditorState m_State;
};

TEST_F(PaletteStateTest, ApplyingTheDefaultShowsNotesRestsAndBarlinesInTheWorkArea)
{
    // A corner of (64, 24) makes the shift visible: Rests at (0, 316) must appear at (64, 340).
    m_Host.m_rcWork = {64, 24, 1280, 1024};
    applyDefault();
    for (int i = 0; i < kPaletteBarCount; ++i) {
        SCOPED_TRACE(kDefaultPlaces[i].szPalette);
        EXPECT_EQ(m_Host.m_aBars[i].bVisible, kDefaultPlaces[i].place.bVisible);
        EXPECT_EQ(m_Host.m_aBars[i].rcFrame.left, 64 + kDefaultPlaces[i].place.x);
        EXPECT_EQ(m_Host.m_aBars[i].rcFrame.top, 24 + kDefaultPlaces[i].place.y);
        EXPECT_EQ(m_Host.m_aBars[i].nColumns, kDefaultPlaces[i].place.nColumns);
    }
}

TEST_F(PaletteStateTest, APaletteOpenedOnAnOpenOnesPlaceMovesDownAndRight)
{
    applyDefault();
    // Puts the open Notes palette on the default place of palette 2, which then has to cascade by
    // one step, from (58, 74) to (74, 90).
    m_Host.FloatPalette(0, {58, 74});
    m_State.TogglePalette(kFirstPaletteId + 2);
    EXPECT_TRUE(m_Host.m_aBars[2].bVisible);
    EXPECT_EQ(m_Host.m_aBars[2].rcFrame.left, 74);
    EXPECT_EQ(m_Host.m_aBars[2].rcFrame.top, 90);
    // Without the recycle option no palette is marked for replacement, and 0 stands for that.
    EXPECT_EQ(m_State.PaletteToReplace(), 0);
    // Toggling again hides it.
    m_State.TogglePalette(kFirstPaletteId + 2);
    EXPECT_FALSE(m_Host.m_aBars[2].bVisible);
}

TEST_F(PaletteStateTest, WithRecycleTheNewPaletteTakesTheLastOpenOnesPlace)
{
    applyDefault();
    m_Host.m_bRecycle = true;
    m_State.TogglePalette(kFirstPaletteId + 5);
    // Palettes 0, 1 and 4 are open after the default is applied. The last of them, 4, is closed,
    // and its top of 478 passes to palette 5 in place of that palette's own 74.
    EXPECT_FALSE(m_Host.m_aBars[4].bVisible);
    EXPECT_TRUE(m_Host.m_aBars[5].bVisible);
    EXPECT_EQ(m_Host.m_aBars[5].rcFrame.top, 478);

    // Shift and Ctrl keep the others open.
    m_Host.m_bShiftCtrl = true;
    m_State.TogglePalette(kFirstPaletteId + 7);
    EXPECT_TRUE(m_Host.m_aBars[5].bVisible);
    EXPECT_TRUE(m_Host.m_aBars[7].bVisible);
}

TEST_F(PaletteStateTest, ShowAllLeavesTheReservedPaletteHidden)
{
    // Starts from hidden palettes without applying a layout, so the visible ones can only come
    // from this call.
    m_State.ShowAllPalettes(true);
    for (int i = 0; i < kReservedPalette; ++i)
        EXPECT_TRUE(m_Host.m_aBars[i].bVisible) << i;
    EXPECT_FALSE(m_Host.m_aBars[kReservedPalette].bVisible);
    m_State.ShowAllPalettes(false);
    EXPECT_FALSE(m_Host.m_aBars[0].bVisible);
}

TEST_F(PaletteStateTest, RecordingTakesEachFramesPlaceColumnsAndVisibility)
{
    applyDefault();
    // Lies outside what a packed place can hold on both axes: -30 is recorded as 0, and 5000 wraps
    // to 5000 - 4096 = 904.
    m_Host.FloatPalette(1, {-30, 5000});
    m_Host.m_aBars[1].nColumns = 4;
    m_Host.ShowPalette(1, false);
    m_State.SavePaletteLayout(true);
    expectPlace(m_State.Layout()[1], {0, 5000 & 0xfff, 4, false});
    // Palette 4 was not touched, so recording has to give back the place it was applied with.
    expectPlace(m_State.Layout()[4], {0, 478, 2, true});
}

TEST_F(PaletteStateTest, ASavedLayoutIsReadBackByAFreshStateAndOpenAtStartupOffShowsNothing)
{
    applyDefault();
    // The open-at-startup flag is part of the mode word and is saved along with the layout, which
    // is why the fresh state is checked for both.
    m_State.SetModeBits(kModeOpenPalettes, kModeOpenPalettes);
    m_Host.FloatPalette(1, {400, 200});
    // Records the moved frame first; serializing writes the layout held by the state, not the
    // frames on screen, so the order of these two calls matters.
    m_State.SavePaletteLayout(true);
    m_State.SerializePaletteLayout(true);

    CEditorState fresh;
    fresh.SetHost(&m_Host);
    // With false the call reads the settings, with true it writes them. The fresh state never
    // applied a layout, so equality below shows that the stored form is complete.
    fresh.SerializePaletteLayout(false);
    EXPECT_NE(fresh.ModeWord() & kModeOpenPalettes, 0u);
    EXPECT_EQ(fresh.Layout(), m_State.Layout());

    m_State.SetModeBits(kModeOpenPalettes, 0);
    m_State.SerializePaletteLayout(true);
    CEditorState hidden;
    CFakeEditorHost host;
    hidden.SetHost(&host);
    hidden.SerializePaletteLayout(false);
    // Palette 1 was visible when saved. With the flag off only its visibility is dropped on
    // reading; place and columns survive for when it is opened later.
    expectPlace(hidden.Layout()[1], {400, 200, 2, false});
    // Applied to a separate host whose palettes start hidden, so this checks that none of them is
    // opened.
    hidden.SavePaletteLayout(false);
    for (int i = 0; i < kPaletteBarCount; ++i)
        EXPECT_FALSE(host.m_aBars[i].bVisible) << i;
}

TEST_F(PaletteStateTest, WithoutStoredSettingsTheDefaultOpensAtStartup)
{
    // Clears the flag first, so that finding it set below proves that reading without stored
    // values turns it on together with the default layout.
    m_State.SetModeBits(kModeOpenPalettes, 0);
    m_State.SerializePaletteLayout(false);
    EXPECT_NE(m_State.ModeWord() & kModeOpenPalettes, 0u);
    EXPECT_EQ(m_State.Layout(), DefaultPaletteLayout());
}

TEST_F(PaletteStateTest, ApplyingClampsAPlaceLeftOfOrAboveTheWorkArea)
{
    m_Host.m_rcWork = {100, 50, 1280, 1024};
    PackedPaletteLayout layout{};
    layout[0] = PackPalettePlace({10, 20, 2, true});
    layout[1] = PackPalettePlace({300, 950, 2, true});
    // Set directly, without the shift by the work area's corner, so (10, 20) is taken as a screen
    // position above and left of (100, 50).
    m_State.SetLayout(layout);
    m_State.SavePaletteLayout(false);
    EXPECT_EQ(m_Host.m_aBars[0].rcFrame.left, 100);
    EXPECT_EQ(m_Host.m_aBars[0].rcFrame.top, 50);
    // A 200-pixel frame may hang 100 pixels below the bottom.
    EXPECT_EQ(m_Host.m_aBars[1].rcFrame.top, 924);
}

} // namespace
