// The Scan dialog's rules without the dialog: the settings block and its
// default, the resolution advice after a scan and a preview, when it is
// asked, the resolution bar's page steps, the percent texts and the crop
// frame in inches.

#include "images/scan_settings.h"

#include <gtest/gtest.h>

namespace
{

TEST(ScanSettings, TheDefaultBlockAndItsFields)
{
    const ScannerBlockBytes defaults{0x97, 0x01, 0x5E, 0x01, 0xF6, 0xFF, 0x00, 0x00, 0xB0, 0x00};
    EXPECT_EQ(ScannerSettings{}.Encode(), defaults);
    const ScannerSettings settings = ScannerSettings::Decode(defaults);
    EXPECT_EQ(settings.m_wResolution, 350);
    EXPECT_EQ(settings.m_nBrightness, -10);
    EXPECT_EQ(settings.m_bThreshold, 176);
    EXPECT_EQ(settings.m_bFlags & kScanOwnInterface, 0);
    ScannerSettings changed;
    changed.m_nContrast = -100;
    changed.m_bSource = 1;
    EXPECT_EQ(ScannerSettings::Decode(changed.Encode()), changed);
}

TEST(ScanSettings, ResolutionAdvice)
{
    const struct {
        const char* name;
        int resolution, spacing, resets;
        int proposal;
        bool asked;
    } rows[] = {
        {"spacing 18 at 350 proposes 440", 350, 18, 0, 440, true},
        {"spacing 24 is near enough", 350, 24, 0, 0, false},
        // 20 lies within 4 of 23 too, so it is near enough as well.
        {"spacing 20 is near enough", 350, 20, 0, 0, false},
        {"spacing 30 at 350 proposes 260", 350, 30, 0, 260, true},
        {"no spacing measured", 350, 0, 0, 0, false},
        {"after two Resets no more questions", 350, 18, 2, 440, false},
        {"one Reset still asks", 350, 18, 1, 440, true},
        {"limited to 600", 600, 10, 0, 600, false},
    };
    for (const auto& row : rows) {
        const int proposal = ScanResolutionProposal(row.resolution, row.spacing);
        EXPECT_EQ(proposal, row.proposal) << row.name;
        EXPECT_EQ(AskResolutionProposal(proposal, row.resolution, row.resets), row.asked)
            << row.name;
    }
    EXPECT_FALSE(AskResolutionProposal(310, 300, 0));
    EXPECT_TRUE(AskResolutionProposal(320, 300, 0));
}

TEST(ScanSettings, APreviewRecommendsAResolution)
{
    EXPECT_EQ(PreviewRecommendedResolution(7), 320);
    EXPECT_EQ(PreviewRecommendedResolution(3), 600);
    EXPECT_EQ(PreviewRecommendedResolution(23), 150);
    EXPECT_EQ(PreviewRecommendedResolution(0), 0);
}

TEST(ScanSettings, PageStepsAndTexts)
{
    EXPECT_EQ(ResolutionPageStep(333, true), 350);
    EXPECT_EQ(ResolutionPageStep(350, false), 325);
    EXPECT_EQ(ResolutionPageStep(590, true), 600);
    EXPECT_EQ(ResolutionPageStep(150, false), 150);
    const struct {
        int threshold;
        const char* text;
    } rows[] = {{176, "+38 %"}, {128, "+1 %"}, {0, "-100 %"}, {127, "0"}, {255, "+100 %"}};
    for (const auto& row : rows)
        EXPECT_EQ(ScanPercentText(ThresholdPercent(row.threshold)), row.text) << row.threshold;
    EXPECT_EQ(ScanPercentText(-10), "-10 %");
}

TEST(ScanSettings, TheCropFrameInInches)
{
    // A Legal page shown 85 x 140 pixels: a frame of the whole picture is
    // the whole page, one outside it is kept on the page.
    const platform::ScanFrame whole = CropFrameToInches(0, 0, 85, 140, 85, 140, 8.5, 14.0);
    EXPECT_NEAR(whole.left, 0.0, 0.06);
    EXPECT_NEAR(whole.right, 8.5, 0.06);
    EXPECT_NEAR(whole.bottom, 14.0, 0.06);
    const platform::ScanFrame outside = CropFrameToInches(-10, -10, 200, 300, 85, 140, 8.5, 14.0);
    EXPECT_EQ(outside.left, 0.0);
    EXPECT_EQ(outside.right, 8.5);
    const platform::ScanFrame middle = CropFrameToInches(21, 35, 64, 105, 85, 140, 8.5, 14.0);
    EXPECT_NEAR(middle.left, 2.1, 0.06);
    EXPECT_NEAR(middle.top, 3.5, 0.06);
}

} // namespace
