// The palettes offscreen: each bar's buttons in their order, the rehearsal
// marks shown by the letters option, the buttons following the editor
// state's checks, a picture for every button with each glyph's ink where
// the music font's metadata puts it, a cursor for every id the cursor
// choice gives, and the tool dialogs refusing values out of range.

#include "../platform/settings_test_file.h"
#include "editing/editor_state.h"
#include "editing/palette_layout.h"
#include "editing/tool_cursor_ids.h"
#include "palettes/palette_contents.h"
#include "palettes/palette_window.h"
#include "palettes/qt_palette_bars.h"
#include "palettes/tool_button_icon.h"
#include "palettes/tool_cursor_library.h"
#include "palettes/tool_parameter_dialogs.h"
#include "palettes/tool_pictures.h"
#include "platform/music_font.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QSize>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace
{

// Answers the tool dialogs by script.
class CScriptedDialogs : public IToolParameterDialogs
{
public:
    bool Run(int tool, ToolParameters&, QWidget*) override
    {
        m_aTools.push_back(tool);
        return false;
    }
    std::vector<int> m_aTools;
};

class PalettesTest : public ::testing::Test
{
protected:
    PalettesTest() : m_Bars(m_State, m_Cursors, m_Dialogs)
    {
        m_Cursors.Load();
        // The palettes of a main window on the screen.
        m_Owner.show();
        m_Bars.CreateWindows(&m_Owner);
        m_Bars.SetCommandSink([this](int id) { m_State.SelectTool(id); });
    }

    TempSettingsFile m_Settings;
    QWidget m_Owner;
    CEditorState m_State;
    CToolCursorLibrary m_Cursors;
    CScriptedDialogs m_Dialogs;
    CQtPaletteBars m_Bars;
};

struct BarRow {
    const char* szTitle;
    int nButtons;
    int nFirst;
    int nLast;
};

TEST_F(PalettesTest, ElevenBarsHoldTheirButtonsInOrder)
{
    const BarRow rows[] = {
        {"Notes", 24, 16400, 16421},       {"Rests", 12, 16431, 16433},
        {"Articulations", 20, 16436, 16557}, {"Clefs", 12, 16447, 16547},
        {"Barlines & Repeats", 20, 16456, 16472}, {"Signatures", 24, 16474, 16489},
        {"Rhythmic Groups", 7, 16498, 16503}, {"Dynamics", 17, 16504, 16517},
        {"Tempo", 12, 16518, 16528},       {"Text and Tools", 31, 16529, 16551},
        {"Reserved", 1, 16572, 16572},
    };
    for (int i = 0; i < kPaletteBarCount; ++i) {
        SCOPED_TRACE(rows[i].szTitle);
        CPaletteWindow* window = m_Bars.Window(i);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle().toStdString(), rows[i].szTitle);
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
        EXPECT_EQ(window->parentWidget(), &m_Owner);
        const auto buttons = PaletteButtons(i);
        EXPECT_EQ(static_cast<int>(buttons.size()), rows[i].nButtons);
        EXPECT_EQ(buttons.front(), rows[i].nFirst);
        EXPECT_EQ(buttons.back(), rows[i].nLast);
        for (const int id : buttons)
            EXPECT_NE(window->Button(id), nullptr) << id;
    }
    // Tips come from the string table's second line.
    EXPECT_EQ(m_Bars.Window(0)->Button(16403)->text().toStdString(), "Note 1/4");
    EXPECT_FALSE(m_Bars.Window(0)->Button(16403)->toolTip().isEmpty());
}

// Notes, Rests and Barlines & Repeats open one below the other at their
// default places: none may hide another's last row of buttons.
TEST_F(PalettesTest, AtTheirDefaultPlacesTheOpenPalettesLeaveEachOthersButtonsFree)
{
    const PackedPaletteLayout layout = DefaultPaletteLayout();
    std::vector<std::pair<int, QRect>> open;
    for (int i = 0; i < kPaletteBarCount; ++i) {
        const PalettePlace place = UnpackPalettePlace(layout[static_cast<std::size_t>(i)]);
        if (!place.bVisible)
            continue;
        CPaletteWindow* window = m_Bars.Window(i);
        window->SetColumns(place.nColumns);
        open.emplace_back(i, QRect(QPoint(place.x, place.y), window->sizeHint()));
    }
    ASSERT_EQ(open.size(), 3u);
    for (std::size_t a = 0; a < open.size(); ++a)
        for (std::size_t b = a + 1; b < open.size(); ++b)
            EXPECT_FALSE(open[a].second.intersects(open[b].second))
                << "palettes " << open[a].first << " and " << open[b].first;
}

TEST_F(PalettesTest, TextAndToolsShowsNumbersOrLettersAndLyricButNeverText)
{
    m_Bars.ShowPalette(kTextAndToolsPalette, true);
    CPaletteWindow* window = m_Bars.Window(kTextAndToolsPalette);
    EXPECT_FALSE(window->Button(16529)->isVisible());
    EXPECT_TRUE(window->Button(16530)->isVisible()) << "the lyric tool is reached here";
    EXPECT_TRUE(window->Button(16536)->isVisible());
    EXPECT_FALSE(window->Button(16562)->isVisible());
    m_Bars.ShowRehearsalLetters(true);
    EXPECT_FALSE(window->Button(16536)->isVisible());
    EXPECT_TRUE(window->Button(16562)->isVisible());
}

// A palette shown before the main window is on the screen (a score opened at
// start) is shown as it comes: put there before it, a window manager would
// not know the palette as the main window's, and would lay the main window
// over it. Meanwhile it counts as shown.
TEST(PaletteOwner, APaletteShownBeforeItsOwnerComesAfterIt)
{
    TempSettingsFile settings;
    CEditorState state;
    CToolCursorLibrary cursors;
    CScriptedDialogs dialogs;
    CQtPaletteBars bars(state, cursors, dialogs);
    QWidget owner;
    bars.CreateWindows(&owner);
    CPaletteWindow* notes = bars.Window(0);
    bars.ShowPalette(0, true);
    EXPECT_FALSE(notes->isVisible()) << "on the screen before its owner";
    EXPECT_TRUE(bars.IsPaletteVisible(0));

    owner.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(notes->isVisible());
    EXPECT_FALSE(bars.Window(1)->isVisible()) << "a palette not shown came too";
    bars.ShowPalette(0, false);
    EXPECT_FALSE(bars.IsPaletteVisible(0));
}

TEST_F(PalettesTest, ButtonsFollowTheEditorStatesChecksAndEnabling)
{
    m_Bars.Window(0)->Button(16404)->click();
    m_Bars.Window(0)->Button(16410)->click();
    EXPECT_TRUE(m_Bars.Window(0)->Button(16404)->isChecked());
    EXPECT_TRUE(m_Bars.Window(0)->Button(16410)->isChecked());
    EXPECT_TRUE(m_Bars.Window(0)->Button(16413)->isEnabled());
    // Selecting the note opened its palette.
    EXPECT_TRUE(m_Bars.IsPaletteVisible(0));

    m_Bars.Window(0)->Button(16403)->click();
    EXPECT_FALSE(m_Bars.Window(0)->Button(16404)->isChecked());
    EXPECT_FALSE(m_Bars.Window(0)->Button(16410)->isEnabled());
    // The dot's second button, on Rests, follows too.
    m_Bars.Window(0)->Button(16432)->click();
    EXPECT_TRUE(m_Bars.Window(1)->Button(16432)->isChecked());
    EXPECT_EQ(m_State.GetCurrentTool(), 16403);
}

TEST_F(PalettesTest, AToolWithParametersAsksItsDialog)
{
    m_Bars.Window(1)->Button(16431)->click();
    EXPECT_EQ(m_Dialogs.m_aTools, std::vector<int>{16431});
}

bool hasInk(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128)
                return true;
        }
    }
    return false;
}

TEST(PaletteButtonPictures, EveryToolButtonShowsInk)
{
    for (int palette = 0; palette < kReservedPalette; ++palette) {
        for (const int id : PaletteButtons(palette)) {
            if (id == kNoToolButton)
                continue;
            EXPECT_TRUE(hasInk(DrawToolPicture(id, kToolButtonSize))) << id;
        }
    }
}

// A button's icon is drawn when first shown, and shows what drawing the
// picture at once would, enabled and disabled alike.
TEST(PaletteButtonPictures, AnIconDrawnWhenShownIsThePicture)
{
    const QSize size(kToolButtonSize, kToolButtonSize);
    for (const int id : PaletteButtons(0)) {
        const QIcon drawn(DrawToolPicture(id, kToolButtonSize));
        const QIcon late = ToolPictureIcon(id, size);
        EXPECT_EQ(late.availableSizes(), QList<QSize>{size}) << id;
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            EXPECT_EQ(late.pixmap(size, mode).toImage(), drawn.pixmap(size, mode).toImage())
                << id << " mode " << mode;
    }
}

// The glyph's box in the music font's metadata, in staff spaces (y up); none
// when the metadata or the glyph's entry is missing.
struct GlyphBox {
    double dLeft, dBottom, dRight, dTop;
};
std::optional<GlyphBox> metadataBox(char32_t codepoint)
{
    static const QJsonObject names = [] {
        QFile file(QStringLiteral(ORVANTA_FIXTURES_DIR "/smufl/glyphnames.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject{};
    }();
    static const QJsonObject boxes = [] {
        const QString font = QString::fromStdString(platform::MusicFontPath());
        QFile file(QFileInfo(font).dir().filePath(QStringLiteral("metadata.json")));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject{};
        return QJsonDocument::fromJson(file.readAll())
            .object()[QStringLiteral("glyphBBoxes")]
            .toObject();
    }();
    const QString code =
        QStringLiteral("U+%1").arg(static_cast<uint>(codepoint), 4, 16, QLatin1Char('0')).toUpper();
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (it.value().toObject()[QStringLiteral("codepoint")].toString().compare(
                code, Qt::CaseInsensitive) != 0)
            continue;
        const QJsonObject box = boxes[it.key()].toObject();
        if (box.isEmpty())
            return std::nullopt;
        const QJsonArray ne = box[QStringLiteral("bBoxNE")].toArray();
        const QJsonArray sw = box[QStringLiteral("bBoxSW")].toArray();
        return GlyphBox{sw[0].toDouble(), sw[1].toDouble(), ne[0].toDouble(), ne[1].toDouble()};
    }
    return std::nullopt;
}

// The picture's ink box to a fraction of a pixel: the pixels holding any
// ink, each outer row and column counted by how much its most covered
// pixel holds (antialiasing covers an edge pixel in part).
struct InkBox {
    double dLeft, dTop, dRight, dBottom;
};
InkBox inkBox(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ink = ink.united(QRect(x, y, 1, 1));
        }
    }
    const auto column = [&](int x) {
        int most = 0;
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            most = std::max(most, qAlpha(image.pixel(x, y)));
        return most / 255.0;
    };
    const auto row = [&](int y) {
        int most = 0;
        for (int x = ink.left(); x <= ink.right(); ++x)
            most = std::max(most, qAlpha(image.pixel(x, y)));
        return most / 255.0;
    };
    return {ink.left() + 1 - column(ink.left()), ink.top() + 1 - row(ink.top()),
            ink.right() + column(ink.right()), ink.bottom() + row(ink.bottom())};
}

// The words of every tool (tempo words, repeat instructions, hairpin words)
// are drawn whole on their palette's buttons and large enough to read: the
// ink keeps clear of the button's sides and is as tall as a capital at
// kToolLabelPixels at least. Palettes without words keep square buttons.
TEST(PaletteButtonPictures, WordsAreWholeAndReadable)
{
    // A capital's height at the smallest size the words take.
    constexpr double kLeastCapital = kToolLabelPixels * 0.6;
    int labels = 0;
    for (int palette = 0; palette < kReservedPalette; ++palette) {
        const int width = ToolButtonWidth(PaletteButtons(palette));
        bool words = false;
        for (const int id : PaletteButtons(palette)) {
            const ToolPicture picture = PictureOfTool(id);
            if (id == kNoToolButton || picture.bMusic)
                continue;
            words = true;
            ++labels;
            SCOPED_TRACE(picture.text);
            const InkBox ink = inkBox(DrawToolPicture(id, QSize(width, kToolButtonSize)));
            EXPECT_GE(ink.dLeft, 0.5) << "cut at the left";
            EXPECT_LE(ink.dRight, width - 0.5) << "cut at the right";
            // Dots and brackets are no words to read.
            const bool letters = std::any_of(picture.text.begin(), picture.text.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) != 0;
            });
            if (letters) {
                EXPECT_GE(ink.dBottom - ink.dTop, kLeastCapital) << "too small to read";
            }
        }
        if (!words) {
            EXPECT_EQ(width, kToolButtonSize) << "palette " << palette;
        }
    }
    EXPECT_GT(labels, 20);
}

TEST(PaletteButtonPictures, GlyphInkLiesWhereTheFontsMetadataPutsIt)
{
    // The pictures' music font size and its staff space (a quarter of it).
    const int pixels = static_cast<int>(kToolButtonSize * 0.62);
    const double space = pixels / 4.0;
    const double centre = kToolButtonSize / 2.0;
    int compared = 0;
    for (int palette = 0; palette < kReservedPalette; ++palette) {
        for (const int id : PaletteButtons(palette)) {
            if (id == kNoToolButton)
                continue;
            const ToolPicture picture = PictureOfTool(id);
            const QString text = QString::fromUtf8(picture.text.c_str());
            if (!picture.bMusic || text.toUcs4().size() != 1)
                continue;
            const std::optional<GlyphBox> box = metadataBox(text.toUcs4().front());
            if (!box)
                continue;
            ++compared;
            SCOPED_TRACE(id);
            const double width = (box->dRight - box->dLeft) * space;
            const double height = (box->dTop - box->dBottom) * space;
            const InkBox ink = inkBox(DrawToolPicture(id, kToolButtonSize));
            const double inkWidth = ink.dRight - ink.dLeft;
            const double inkHeight = ink.dBottom - ink.dTop;
            // The picture centres the glyph's ink in the button.
            EXPECT_NEAR((ink.dLeft + ink.dRight) / 2, centre, 1.0);
            EXPECT_NEAR((ink.dTop + ink.dBottom) / 2, centre, 1.0);
            if (std::max(width, height) <= kToolButtonSize - 2) {
                EXPECT_NEAR(inkWidth, width, 1.0);
                EXPECT_NEAR(inkHeight, height, 1.0);
                continue;
            }
            // A glyph larger than the button shrinks whole into it: nothing
            // is cut off, and its proportions stay the metadata's.
            EXPECT_GE(std::min(ink.dLeft, ink.dTop), 0.5);
            EXPECT_LE(std::max(ink.dRight, ink.dBottom), kToolButtonSize - 0.5);
            if (width >= height)
                EXPECT_NEAR(inkHeight, height * inkWidth / width, 1.0);
            else
                EXPECT_NEAR(inkWidth, width * inkHeight / height, 1.0);
        }
    }
    EXPECT_GT(compared, 0) << "the font's metadata is missing";
}

void collectId(void* context, int id, const ToolCursorInput&)
{
    static_cast<std::set<int>*>(context)->insert(id);
}

TEST(ToolCursorLibrary, EveryIdTheChoiceGivesHasACursor)
{
    std::set<int> ids;
    ForEachToolCursor(&collectId, &ids);
    ids.insert(std::begin(kProgramCursorIds), std::end(kProgramCursorIds));
    ids.erase(cursor_id::kNone);
    CToolCursorLibrary library;
    ASSERT_TRUE(library.Load());
    for (const int id : ids)
        EXPECT_NE(library.Find(id), nullptr) << id;
    // Offsets the choice gives, spot-checked.
    for (const int id : {16403 + 256, 16404 + 2048 + 896, 16538 + 26, 16538 + 512 + 26})
        EXPECT_EQ(ids.count(id), 1u) << id;
    EXPECT_EQ(library.Find(12345), nullptr);
    // A cursor is drawn once and then kept.
    EXPECT_EQ(library.Find(16403), library.Find(16403));
}

TEST_F(PalettesTest, AMissingCursorShowsTheArrow)
{
    EXPECT_TRUE(m_Bars.ShowCursor(16403));
    EXPECT_FALSE(m_Bars.ShowCursor(12345));
    EXPECT_TRUE(m_Bars.ShowCursor(cursor_id::kNone));
}

struct DialogRow {
    const char* szName;
    int nTool;
    int nFirst;
    int nSecond;
    bool bAccepted;
};

TEST(ToolParameterDialogs, OkRefusesValuesOutsideTheirRanges)
{
    const DialogRow rows[] = {
        {"measure count 0", 16431, 0, 0, false},
        {"measure count 128 (seven bits)", 16431, 128, 0, false},
        {"measure count 127", 16431, 127, 0, true},
        {"numerator 65", 16497, 65, 4, false},
        {"denominator 0 (a divisor)", 16497, 3, 0, false},
        {"time 64/64", 16497, 64, 64, true},
        {"divisions 0", 16503, 0, 1, false},
        {"value 65", 16503, 3, 65, false},
        {"group 5:4", 16503, 5, 4, true},
    };
    for (const DialogRow& row : rows) {
        SCOPED_TRACE(row.szName);
        CToolParameterDialog dialog(row.nTool, ToolParameters{}, nullptr);
        dialog.Field(0)->setValue(row.nFirst);
        if (dialog.Field(1) != nullptr)
            dialog.Field(1)->setValue(row.nSecond);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.bAccepted);
        EXPECT_EQ(dialog.Refusal().isEmpty(), row.bAccepted);
    }
}

TEST(ToolParameterDialogs, TheDialogsStartFromTheValuesInForce)
{
    ToolParameters values;
    values.nTimeNumerator = 7;
    values.nTimeDenominator = 8;
    CToolParameterDialog dialog(16497, values, nullptr);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Time Signature");
    EXPECT_EQ(dialog.Field(0)->value(), 7);
    EXPECT_EQ(dialog.Field(1)->value(), 8);
    EXPECT_EQ(CToolParameterDialog(16431, ToolParameters{}, nullptr).Field(1), nullptr);
}

} // namespace
