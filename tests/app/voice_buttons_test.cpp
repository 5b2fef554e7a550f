// The Orvanta toolbar's voice buttons on the real toolbar of the command
// table: Voice Color in the colour of the voice it shows (all voices in the
// colour of records without one), Voice Visibility with its red mark only
// while the score is coloured, and only the latest state shown.

#include "app/command_bars.h"
#include "app/command_table.h"
#include "app/main_frame.h"
#include "app/voice_buttons.h"
#include "view/view_options.h"

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QToolBar>
#include <gtest/gtest.h>

namespace voice_buttons_test
{
namespace
{

int pixelsOf(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

QRgb rgbOf(COLORREF colour)
{
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

struct OrvantaBar {
    OrvantaBar() : bars([](int) {}, [](int id) { return CCmdUI(id); })
    {
        const ToolbarEntry* entry = FindToolbar(GetCommandTable(), IDR_ORVANTA_TOOLBAR);
        EXPECT_NE(entry, nullptr);
        if (entry != nullptr)
            bar = bars.BuildToolBar(frame, *entry, true);
        // Distinct colours, none of them the button face's.
        options.m_acrVoice = {RGB(10, 20, 200), RGB(220, 30, 30), RGB(20, 170, 40), RGB(150, 40, 160)};
        options.m_crNoVoice = RGB(90, 60, 10);
    }
    QImage Icon(int id)
    {
        const std::vector<QAction*> actions = bars.Actions(id);
        EXPECT_FALSE(actions.empty());
        return actions.empty() ? QImage()
                               : actions[0]->icon().pixmap(kVoiceButtonSide).toImage().convertToFormat(
                                     QImage::Format_RGB32);
    }

    QMainWindow frame;
    CCommandBars bars;
    QToolBar* bar = nullptr;
    ViewDrawOptions options;
};

TEST(VoiceButtons, VoiceColorShowsTheVoiceInItsColour)
{
    OrvantaBar orvanta;
    struct Row {
        const char* name;
        int voice;
        COLORREF colour;
    };
    const Row rows[] = {
        {"voice 1", 1, orvanta.options.m_acrVoice[0]},
        {"voice 2", 2, orvanta.options.m_acrVoice[1]},
        {"voice 3", 3, orvanta.options.m_acrVoice[2]},
        {"voice 4", 4, orvanta.options.m_acrVoice[3]},
        {"all voices", kAllVoices, orvanta.options.m_crNoVoice},
    };
    for (const Row& row : rows) {
        UpdateVoiceButtons(orvanta.bars, row.voice, true, orvanta.options);
        const QImage icon = orvanta.Icon(ID_VOICE_COLOR);
        EXPECT_GT(pixelsOf(icon, rgbOf(row.colour)), 20) << row.name;
        // Only the latest state: no other voice's colour is left on it.
        for (const Row& other : rows) {
            if (other.colour != row.colour) {
                EXPECT_EQ(pixelsOf(icon, rgbOf(other.colour)), 0) << row.name << " / " << other.name;
            }
        }
    }
    // The label tells the voices apart even in one colour.
    ViewDrawOptions black;
    black.m_acrVoice.fill(RGB(0, 0, 0));
    black.m_crNoVoice = RGB(0, 0, 0);
    EXPECT_NE(DrawVoiceColourPicture(black, 1).toImage(), DrawVoiceColourPicture(black, 2).toImage());
    EXPECT_NE(DrawVoiceColourPicture(black, 1).toImage(),
              DrawVoiceColourPicture(black, kAllVoices).toImage());
}

TEST(VoiceButtons, VisibilityCarriesTheRedMarkOnlyInColour)
{
    OrvantaBar orvanta;
    const QRgb red = qRgb(255, 0, 0);
    UpdateVoiceButtons(orvanta.bars, 2, true, orvanta.options);
    const QImage coloured = orvanta.Icon(ID_VOICE_VISIBILITY);
    EXPECT_GT(pixelsOf(coloured, red), 5);
    EXPECT_GT(pixelsOf(coloured, qRgb(0, 0, 0)), 20) << "the black note";
    UpdateVoiceButtons(orvanta.bars, 2, false, orvanta.options);
    const QImage plain = orvanta.Icon(ID_VOICE_VISIBILITY);
    EXPECT_EQ(pixelsOf(plain, red), 0);
    EXPECT_GT(pixelsOf(plain, qRgb(0, 0, 0)), 20);
}

TEST(VoiceButtons, AVoiceOutOfRangeLeavesTheButtonsAsTheyWere)
{
    OrvantaBar orvanta;
    UpdateVoiceButtons(orvanta.bars, 3, true, orvanta.options);
    const QImage before = orvanta.Icon(ID_VOICE_COLOR);
    for (int voice : {0, 6, -1}) {
        UpdateVoiceButtons(orvanta.bars, voice, false, orvanta.options);
        EXPECT_EQ(orvanta.Icon(ID_VOICE_COLOR), before) << voice;
        EXPECT_GT(pixelsOf(orvanta.Icon(ID_VOICE_VISIBILITY), qRgb(255, 0, 0)), 5) << voice;
    }
}

} // namespace
} // namespace voice_buttons_test
