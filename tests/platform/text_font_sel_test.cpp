// The score-text fonts: the faces the categories resolve to, their sizes,
// and the device context put back as it was.

#include "platform/font_face_name.h"
#include "platform/music_font_map.h"
#include "platform/painter_dc.h"
#include "platform/text_font_sel.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

// The advance of a text in a face as Qt measures it, rounded up as the
// device context does.
int qtAdvance(const char* family, bool bold, bool italic, int pixels, const char* text)
{
    QFont font(QString::fromLatin1(family));
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(pixels);
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(text))));
}

struct DcState {
    const CFont* font;
    int bkMode;
    unsigned align;
    COLORREF colour;
};

DcState stateOf(const CDC& dc)
{
    return {dc.GetCurrentFont(), dc.GetBkMode(), dc.GetTextAlign(), dc.GetTextColor()};
}

// Restores the music font's face name after a test that changes it.
struct MusicFaceName {
    ~MusicFaceName() { platform::SetMusicFontFaceName("Bravura"); }
};

} // namespace

// The office faces the texts name resolve, through fontconfig, to the
// Liberation faces with the same metrics.
TEST(TextFonts, OfficeFacesResolveToLiberation)
{
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Times New Roman"))).family(),
              QStringLiteral("Liberation Serif"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
}

TEST(TextFonts, CategoriesSelectTheirFacesAndPutTheContextBack)
{
    const auto dc = CPainterDC::CreateImageDC(200, 200, 96);
    dc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
    dc->SetTextColor(RGB(1, 2, 3));
    const DcState before = stateOf(*dc);
    const int scale = 20;
    {
        // Category 6: "Arial Bold", 30 x 4 x 20 / 10 = 240 tenths of a point,
        // 32 pixels at 96 dpi.
        const CTextFontSel sans(*dc, 6, scale, RGB(9, 9, 9), TRANSPARENT);
        ASSERT_TRUE(sans.IsSelected());
        EXPECT_EQ(dc->GetCurrentFont(), &sans.Font());
        EXPECT_EQ(sans.Font().Description().lfFaceName, "Arial");
        EXPECT_EQ(sans.Font().Description().lfWeight, FW_BOLD);
        EXPECT_FALSE(sans.Font().Description().lfItalic);
        EXPECT_EQ(sans.Font().Description().lfHeight, -32);
        EXPECT_EQ(dc->GetTextAlign(), TA_TOP | TA_LEFT);
        EXPECT_EQ(dc->GetBkMode(), TRANSPARENT);
        EXPECT_EQ(dc->GetTextColor(), RGB(9, 9, 9));
        EXPECT_EQ(dc->GetTextExtent("Allegro").cx,
                  qtAdvance("Liberation Sans", true, false, 32, "Allegro"));
        EXPECT_NE(dc->GetTextExtent("Allegro").cx,
                  qtAdvance("Liberation Sans", false, false, 32, "Allegro"))
            << "bold";
    }
    {
        // Category 1: "Times New Roman Bold Italic", 40: 320 tenths, 43 pixels.
        const CTextFontSel serif(*dc, 1, scale, 0, OPAQUE);
        ASSERT_TRUE(serif.IsSelected());
        EXPECT_EQ(serif.Font().Description().lfFaceName, "Times New Roman");
        EXPECT_TRUE(serif.Font().Description().lfItalic);
        EXPECT_EQ(serif.Font().Description().lfWeight, FW_BOLD);
        EXPECT_EQ(dc->GetTextExtent("Allegro").cx,
                  qtAdvance("Liberation Serif", true, true, 43, "Allegro"));
    }
    {
        // Category 0: the music font, its em four staff spaces.
        const CTextFontSel music(*dc, 0, scale, 0, TRANSPARENT);
        ASSERT_TRUE(music.IsSelected());
        EXPECT_EQ(music.Font().Description().lfFaceName, "Bravura");
        EXPECT_EQ(music.Font().Description().lfHeight, -4 * scale);
        EXPECT_EQ(dc->GetTextAlign(), TA_BASELINE | TA_LEFT);
        platform::GlyphMetrics treble;
        ASSERT_TRUE(dc->GetGlyphMetrics('o', treble));
        // Bravura's treble clef is 7.024 spaces high.
        EXPECT_NEAR(treble.m_nBlackBoxY, 7.024 * scale, 1.5);
    }
    const DcState after = stateOf(*dc);
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.bkMode, before.bkMode);
    EXPECT_EQ(after.align, before.align);
    EXPECT_EQ(after.colour, before.colour);
}

TEST(TextFonts, TheMusicFontsOtherCategoryKeepsItsRelativeSize)
{
    const auto dc = CPainterDC::CreateImageDC(10, 10, 96);
    const CTextFontSel music(*dc, 5, 29, 0, TRANSPARENT);
    EXPECT_EQ(music.Font().Description().lfHeight, -(4 * 29 * 72 / 116));
    EXPECT_EQ(dc->GetTextAlign(), TA_TOP | TA_CENTER);
}

// The legacy family stands for the face the start-up found.
TEST(TextFonts, TheLegacyFamilyBecomesTheInstalledFace)
{
    const MusicFaceName restore;
    platform::SetMusicFontFaceName("Lirano03");
    const auto dc = CPainterDC::CreateImageDC(10, 10, 96);
    const CTextFontSel music(*dc, 0, 10, 0, TRANSPARENT);
    EXPECT_EQ(music.Font().Description().lfFaceName, "Lirano03");
}

TEST(TextFonts, NoCategoryLeavesTheContextAlone)
{
    const auto dc = CPainterDC::CreateImageDC(10, 10, 96);
    const DcState before = stateOf(*dc);
    for (const int category : {-1, 8}) {
        const CTextFontSel none(*dc, category, 10, RGB(5, 5, 5), TRANSPARENT);
        EXPECT_FALSE(none.IsSelected());
        EXPECT_EQ(dc->GetTextColor(), before.colour);
    }
    // A height past the largest font is refused too.
    const CTextFontSel huge(*dc, 6, 100000, RGB(5, 5, 5), TRANSPARENT);
    EXPECT_FALSE(huge.IsSelected());
    EXPECT_EQ(dc->GetCurrentFont(), before.font);
}

TEST(TextFonts, FaceNamesWithStyleWords)
{
    struct Row {
        const char* name;
        const char* face;
        int weight;
        bool italic;
    };
    const Row rows[] = {
        {"Arial Bold", "Arial", FW_BOLD, false},
        {"Arial", "Arial", 0, false},
        {"Times New Roman Italic", "Times New Roman", 0, true},
        {"Times New Roman Bold Italic", "Times New Roman", FW_BOLD, true},
        {"Courier Italic Bold", "Courier", FW_BOLD, true},
        {"A face name far longer than thirty-one characters", "A face name far longer than thi", 0,
         false},
    };
    const auto dc = CPainterDC::CreateImageDC(10, 10, 300);
    for (const Row& row : rows) {
        CFont font;
        ASSERT_TRUE(MakeFontFaceName(font, 120, row.name, *dc)) << row.name;
        EXPECT_EQ(font.Description().lfFaceName, row.face) << row.name;
        EXPECT_EQ(font.Description().lfWeight, row.weight) << row.name;
        EXPECT_EQ(font.Description().lfItalic, row.italic) << row.name;
        EXPECT_EQ(font.Description().lfHeight, -50) << row.name << ": 12 points at 300 dpi";
    }
    CFont nameless;
    EXPECT_FALSE(MakeFontFaceName(nameless, 120, " Bold", *dc));
    EXPECT_FALSE(nameless.IsCreated());
}
