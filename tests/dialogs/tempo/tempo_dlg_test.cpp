// The Tempo dialog: a tempo carried to another base note at the same speed,
// a mark of 0 / 0 opening as a quarter at 120, typed tempi stored within
// 30..200, the slider in tens both ways, the visibility that does not
// apply, and the preview drawing the mark.

#include "dialogs/tempo/tempo_dlg.h"
#include "dialogs/tempo/tempo_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

TEST(TempoRules, TempoCarriedToAnotherBaseNote)
{
    struct Case {
        const char* name;
        int tempo, from, to;
        int expected;
    };
    // The tempo scales with the old note length over the new one and goes to the nearest whole
    // number. 121 quarters make 60.5 halves, stored as 61; 100 eighths make 33.3 dotted quarters,
    // stored as 33; 101 halves make 134.7, stored as 135.
    const Case cases[] = {
        {"quarter to eighth", 120, 4, 5, 240},
        {"eighth to quarter", 200, 5, 4, 100},
        {"quarter to dotted quarter", 120, 4, 0x104, 80},
        {"quarter to half", 121, 4, 3, 61},
        {"eighth to dotted quarter, rounded down", 100, 5, 0x104, 33},
        {"half to dotted quarter, rounded up", 101, 3, 0x104, 135},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertTempo(c.tempo, c.from, c.to), c.expected) << c.name;
    EXPECT_EQ(BaseNoteLength(4), 0x4000);
    // The high byte counts dots and each dot adds half of the previous addition: 0x4000 + 0x2000 =
    // 0x6000, and a second dot adds 0x1000 for 0x7000.
    EXPECT_EQ(BaseNoteLength(0x104), 0x6000);
    EXPECT_EQ(BaseNoteLength(0x204), 0x7000);
    EXPECT_EQ(SliderPositionOf(124), 12);
    // Halves round up: 12.4 gives 12, but 12.5 gives 13.
    EXPECT_EQ(SliderPositionOf(125), 13);
}

TEST(TempoDlg, AnEmptyMarkOpensAsAQuarterAtOneTwenty)
{
    CTempoDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.BaseNote(), 4);
    EXPECT_EQ(dialog.Tempo(), 120);
    EXPECT_EQ(dialog.BaseNoteCombo().currentText(), "quarter");
    EXPECT_EQ(dialog.TempoEdit().text(), "120");
    EXPECT_EQ(dialog.Slider().value(), 12);
    EXPECT_TRUE(dialog.VisibilityBox().isChecked());
    EXPECT_TRUE(dialog.VisibilityBox().isEnabled());
}

TEST(TempoDlg, AnotherBaseNoteKeepsTheSpeedWithinTheRange)
{
    CTempoDlg dialog;
    ASSERT_NE(dialog.Record()->SetQuarterTempo(120, 4), -1);
    ASSERT_TRUE(dialog.OnInitDialog());
    // Entry 0 is the eighth. 120 quarters would be 240 eighths, so the upper limit of 200 applies.
    dialog.BaseNoteCombo().setCurrentIndex(0);
    EXPECT_EQ(dialog.BaseNote(), 5);
    EXPECT_EQ(dialog.TempoEdit().text(), "200");
    EXPECT_EQ(dialog.Tempo(), 200);
    // The way back starts from the limited 200, not from the first tempo, so the quarter ends at
    // 100 and not at 120.
    dialog.BaseNoteCombo().setCurrentIndex(1);
    EXPECT_EQ(dialog.Tempo(), 100);
}

TEST(TempoDlg, TypedTempiAreStoredWithinTheRange)
{
    struct Case {
        const char* typed;
        int stored;
        int slider;
    };
    const Case cases[] = {{"250", 200, 20}, {"10", 30, 3}, {"124", 124, 12}, {"x", 30, 3}};
    for (const Case& c : cases) {
        CTempoDlg dialog;
        ASSERT_TRUE(dialog.OnInitDialog());
        // With the old "120" selected, the first key replaces it instead of adding to it.
        dialog.TempoEdit().selectAll();
        QTest::keyClicks(&dialog.TempoEdit(), QString::fromLatin1(c.typed));
        // The text stays as typed while the stored tempo is limited. Were the text corrected at
        // each key, the "1" of "124" would turn into 30 before the "2" arrived.
        EXPECT_EQ(dialog.TempoEdit().text(), QString::fromLatin1(c.typed)) << c.typed;
        EXPECT_EQ(dialog.Tempo(), c.stored) << c.typed;
        EXPECT_EQ(dialog.Slider().value(), c.slider) << c.typed;
    }
}

TEST(TempoDlg, TheSliderWritesTens)
{
    CTempoDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.Slider().setValue(7);
    EXPECT_EQ(dialog.TempoEdit().text(), "70");
    EXPECT_EQ(dialog.Tempo(), 70);
    dialog.UpDown().stepUp();
    // 71 still belongs to slider position 7, so the slider must not write its own 70 back over the
    // step.
    EXPECT_EQ(dialog.TempoEdit().text(), "71");
}

TEST(TempoDlg, VisibilityThatDoesNotApplyStaysMinusOne)
{
    CTempoDlg dialog;
    dialog.SetVisibility(kVisibilityNotApplicable);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_TRUE(dialog.VisibilityBox().isChecked());
    EXPECT_FALSE(dialog.VisibilityBox().isEnabled());
    dialog.accept();
    // The box looks checked although disabled, so accept must not read it as a visible mark and
    // lose the -1.
    EXPECT_EQ(dialog.Visibility(), kVisibilityNotApplicable);

    CTempoDlg shown;
    ASSERT_TRUE(shown.OnInitDialog());
    shown.VisibilityBox().click();
    EXPECT_EQ(shown.Visibility(), 0);
    EXPECT_EQ(shown.Preview().Colour(),
              shown.palette().color(QPalette::Disabled, QPalette::WindowText));
}

TEST(TempoDlg, ThePreviewDrawsTheMark)
{
    CTempoDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    // At 48 pixels high the inset is 6 rows, so row 2, tested at the end, lies in the upper
    // margin.
    const QImage image = dialog.Preview().Render(QSize(160, 48));
    const QRgb paper = image.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Ink must be dark and also differ from the corner pixel, so a dark background is not
        // counted as drawing.
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128 && image.pixel(x, y) != paper ? 1 : 0;
    }
    EXPECT_GT(ink, 20) << "the note and its tempo show";
    // The ink lies inside the inset: an eighth of the height above and below.
    for (int x = 0; x < image.width(); ++x)
        EXPECT_GT(qGray(image.pixel(x, 2)), 128) << x;
}
