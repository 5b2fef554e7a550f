// Define Voice Colors and Define Hidden Symbols Color: each combo opens on
// its colour (a fixed one, or "Other..." holding the colour), "Other..."
// cancelled keeps its colour, Reset gives the built-in colours of the face
// shown, and the choice is what the combos show; and the combo draws its
// swatch in the selection field.

#include "view/ui/color_combo_box.h"
#include "view/ui/voice_colors_dlg.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ColorComboBox, OpensOnAFixedColourOrOnOther)
{
    struct Row {
        const char* name;
        COLORREF colour;
        int index;
    } const rows[] = {
        {"black, the first", RGB(0, 0, 0), 0},
        {"pink, the ninth", RGB(255, 128, 192), 8},
        {"a colour of the user's own", RGB(1, 2, 3), CColorComboBox::kOtherItem},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A combo of its own for each row, so Other... cannot still hold a colour from the row
        // before.
        CColorComboBox combo;
        ASSERT_EQ(combo.count(), 10);
        EXPECT_EQ(combo.SelectColor(row.colour), row.index);
        EXPECT_EQ(combo.currentIndex(), row.index);
        EXPECT_EQ(combo.SelectedColour(), row.colour);
        // This holds for a fixed colour too: after pink, item 8 is current and Other... holds pink
        // as well.
        EXPECT_EQ(combo.ItemColour(CColorComboBox::kOtherItem), row.colour)
            << "Other... holds the colour last given";
    }
}

TEST(ColorComboBox, OtherTakesTheChosenColourAndKeepsItsOwnOnCancel)
{
    CColorComboBox combo;
    combo.SelectColor(RGB(1, 2, 3));
    std::optional<COLORREF> answer;
    std::vector<COLORREF> shown;
    // Stands in for the colour chooser. It reads answer by reference, so each assignment below
    // sets what the next call gives; while answer is empty, the call counts as Cancel.
    combo.m_chooseOther = [&](COLORREF start) {
        shown.push_back(start);
        return answer;
    };
    combo.activated(CColorComboBox::kOtherItem);
    EXPECT_EQ(combo.SelectedColour(), RGB(1, 2, 3)) << "Cancel keeps the colour Other... held";
    answer = RGB(10, 20, 30);
    combo.activated(CColorComboBox::kOtherItem);
    EXPECT_EQ(combo.SelectedColour(), RGB(10, 20, 30));
    answer = RGB(0, 0, 255);
    combo.activated(CColorComboBox::kOtherItem);
    // Blue is the fixed item 3, so an accepted colour is looked up among the fixed ones before it
    // is left on Other....
    EXPECT_EQ(combo.currentIndex(), 3) << "a fixed colour chosen there is the fixed item";
    // Where each chooser started: twice on the first colour, because the cancelled call changed
    // nothing, then on the colour accepted in the second call.
    EXPECT_EQ(shown, (std::vector<COLORREF>{RGB(1, 2, 3), RGB(1, 2, 3), RGB(10, 20, 30)}));
    // A fixed item needs no chooser.
    combo.activated(1);
    EXPECT_EQ(combo.SelectedColour(), RGB(255, 0, 0));
    EXPECT_EQ(shown.size(), 3u);
}

TEST(ColorComboBox, TheSelectionFieldShowsTheColourAsASwatch)
{
    CColorComboBox combo;
    combo.resize(120, 24);
    combo.SelectColor(RGB(0, 192, 0));
    const QImage image = combo.grab().toImage();
    // With one image pixel to each widget pixel this is (40, 12) of 120 by 24: a third of the way
    // across, away from the arrow at the right end.
    const QColor middle = image.pixelColor(image.width() / 3, image.height() / 2);
    EXPECT_EQ(middle, QColor(0, 192, 0));
}

TEST(VoiceColorsDlg, ResetGivesTheBuiltInColoursOfItsFace)
{
    struct Row {
        const char* name;
        int templateId;
        VoiceColourChoice builtIn;
    } const rows[] = {
        {"voices", kIddVoiceColours,
         {{RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 192, 0), RGB(0, 0, 255)}, RGB(0, 0, 0)}},
        {"hidden symbols", kIddHiddenColours,
         {{RGB(128, 128, 128), RGB(128, 0, 128), RGB(255, 255, 0), RGB(0, 255, 255)},
          RGB(192, 128, 0)}},
    };
    // Five colours that differ from one another and from the built-in ones of both faces, so two
    // combos exchanged, or one that Reset missed, would show.
    const VoiceColourChoice mine{{RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4)},
                                 RGB(5, 5, 5)};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CVoiceColorsDlg dialog(row.templateId, mine);
        EXPECT_EQ(dialog.GetChoice().m_acrVoices, mine.m_acrVoices) << "opens on the colours given";
        EXPECT_EQ(dialog.GetChoice().m_crCommon, mine.m_crCommon);
        dialog.Reset(false);
        EXPECT_EQ(dialog.GetChoice().m_acrVoices, row.builtIn.m_acrVoices);
        EXPECT_EQ(dialog.GetChoice().m_crCommon, row.builtIn.m_crCommon);
    }
}

TEST(VoiceColorsDlg, ResetWithShiftAndCtrlGivesEveryComboTheFirstOnesOwnColour)
{
    // The first voice's colour is not a fixed one, so its combo has to take it from Other.... The
    // other four colours differ from it, so a combo that Reset left alone would show.
    const VoiceColourChoice start{{RGB(1, 2, 3), RGB(255, 0, 0), RGB(0, 192, 0), RGB(0, 0, 255)},
                                  RGB(0, 0, 0)};
    CVoiceColorsDlg dialog(kIddVoiceColours, start);
    dialog.Reset(true);
    const VoiceColourChoice choice = dialog.GetChoice();
    for (const COLORREF colour : choice.m_acrVoices)
        EXPECT_EQ(colour, RGB(1, 2, 3));
    EXPECT_EQ(choice.m_crCommon, RGB(1, 2, 3));
}
