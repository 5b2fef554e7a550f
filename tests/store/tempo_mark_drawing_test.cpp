// The metronome mark drawn into a device that records where each character
// goes, its music-font characters measured by the boxes Bravura's own
// metadata gives their glyphs: the beat note stands on the rectangle's
// bottom, a flag hangs level with the head's top, and the dots follow.

#include "platform/device_context.h"
#include "platform/music_font.h"
#include "store/records/mark_records.h"
#include "store/tagged_cursors.h"
#include "support/stave_stream_fixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Bravura's metadata beside the installed font file.
std::string bravuraMetadata()
{
    // substr keeps the last slash, so "/fonts/b.otf" gives "/fonts/metadata.json". Without a slash
    // npos + 1 is 0, and the bare name "metadata.json" is looked up in the working directory.
    std::string path = platform::MusicFontPath();
    path = path.substr(0, path.find_last_of('/') + 1) + "metadata.json";
    // A file that cannot be opened is not reported here: nothing is copied and the result is
    // empty, which the first test checks before it measures anything.
    std::ifstream file(path);
    std::stringstream json;
    json << file.rdbuf();
    return json.str();
}

// A glyph's box by its south-west and north-east corners, with y growing upwards, so that neY -
// swY is the height. The numbers count when found is true; a failed read can leave some of them
// filled in.
struct GlyphBox {
    double swX = 0, swY = 0, neX = 0, neY = 0, advance = 0;
    bool found = false;
};

// The box and advance (in staff spaces) the metadata gives the glyph.
GlyphBox glyphBox(const std::string& json, const std::string& name)
{
    GlyphBox box;
    const std::string key = "\"" + name + "\"";
    const std::size_t boxes = json.find("\"glyphBBoxes\"");
    const std::size_t advances = json.find("\"glyphAdvanceWidths\"");
    // The same name can stand in several sections, so the search starts at the section's heading
    // and takes the first match after it. A missing heading gives npos, and a search from npos
    // finds nothing, which is why advances itself need not be tested below.
    const std::size_t entry = json.find(key, boxes);
    const std::size_t width = json.find(key, advances);
    if (boxes == std::string::npos || entry == std::string::npos || width == std::string::npos)
        return box;
    const std::size_t ne = json.find("\"bBoxNE\"", entry);
    const std::size_t sw = json.find("\"bBoxSW\"", entry);
    // A space in a sscanf pattern matches any run of white space, line breaks included, so an
    // array spread over several lines is read as well. The key's length takes the third read past
    // the name to its colon.
    box.found = std::sscanf(json.c_str() + ne, "\"bBoxNE\": [%lf, %lf]", &box.neX, &box.neY) == 2 &&
                std::sscanf(json.c_str() + sw, "\"bBoxSW\": [%lf, %lf]", &box.swX, &box.swY) == 2 &&
                std::sscanf(json.c_str() + width + key.size(), ": %lf", &box.advance) == 1;
    return box;
}

// A device that draws nothing and records every text call with the font
// selected; music characters are measured from the metadata at the font's
// em (four staff spaces), text characters as a box of half the height.
class MetricRecordingDC : public CDC
{
public:
    // em is the font's height without its sign. Face and em are stored with the call because
    // another font may be selected before the test looks.
    struct Text {
        int x, y;
        std::string text;
        std::string face;
        int em;
    };
    std::vector<Text> m_aTexts;
    std::string m_sMetadata = bravuraMetadata();

    // A device always has a font selected, as a real one has its default.
    MetricRecordingDC()
    {
        LogFont system;
        system.lfHeight = 16;
        system.lfFaceName = "System";
        m_DefaultFont.CreateFontIndirect(system);
    }

    // A null font leaves the selection alone, so m_pFont points to a font from construction on.
    // The pointer is borrowed: the font must outlive its selection, since face() and em() read
    // through it.
    const CFont* SelectObject(const CFont* font) override
    {
        const CFont* previous = m_pFont;
        if (font != nullptr)
            m_pFont = font;
        return previous;
    }
    const CPen* SelectObject(const CPen* pen) override { return pen; }
    const CBrush* SelectObject(const CBrush* brush) override { return brush; }
    const CFont* GetCurrentFont() const override { return m_pFont; }
    // exchange stores the new value and returns the old one, which a caller needs to put the state
    // back afterwards.
    COLORREF SetTextColor(COLORREF colour) override { return std::exchange(m_crText, colour); }
    COLORREF GetTextColor() const override { return m_crText; }
    COLORREF SetBkColor(COLORREF colour) override { return colour; }
    COLORREF GetBkColor() const override { return 0; }
    int SetBkMode(int mode) override { return std::exchange(m_nBkMode, mode); }
    int GetBkMode() const override { return m_nBkMode; }
    unsigned SetTextAlign(unsigned align) override { return std::exchange(m_nAlign, align); }
    unsigned GetTextAlign() const override { return m_nAlign; }
    bool TextOut(int x, int y, std::string_view text) override
    {
        m_aTexts.push_back({x, y, std::string(text), face(), em()});
        return true;
    }
    bool ExtTextOut(int x, int y, unsigned, const LRect*, std::string_view text) override
    {
        return TextOut(x, y, text);
    }
    LSize GetTextExtent(std::string_view text) const override
    {
        return {static_cast<int>(text.size()) * em() / 2, em()};
    }
    bool GetTextMetrics(TextMetrics& metrics) const override
    {
        metrics = {em(), em() * 3 / 4, em() / 4, em() / 2};
        return true;
    }
    bool GetGlyphMetrics(unsigned char character, platform::GlyphMetrics& metrics) const override
    {
        // The selected face decides, not the character, because the same code means different
        // things in the two fonts: 0x3E is a note head in the music font and '>' in a text font.
        if (face() != platform::MusicFontFaceName()) {
            metrics = {em() / 2, em() / 2, 0, em() / 2, em() / 2, 0};
            return true;
        }
        return musicMetrics(character, em(), metrics);
    }
    SPoint MoveTo(int x, int y) override { return {x, y}; }
    bool LineTo(int, int) override { return true; }
    bool PolyBezier(std::span<const SPoint>) override { return true; }
    bool Polygon(std::span<const SPoint>) override { return true; }
    bool Rectangle(const LRect&) override { return true; }
    void FillSolidRect(const LRect&, COLORREF) override {}
    bool PatBlt(const LRect&, std::uint32_t) override { return true; }
    bool BitBlt(int, int, int, int, const CDC&, int, int, std::uint32_t) override { return true; }
    bool SetDIBitsToDevice(int, int, int, int, int, int, const DibPixels&) override { return true; }
    bool StretchDIBits(const LRect&, const LRect&, const DibPixels&, std::uint32_t) override
    {
        return true;
    }
    bool RectVisible(const LRect&) const override { return true; }
    LRect GetClipBox() const override { return {0, 0, 10000, 10000}; }
    void IntersectClipRect(const LRect&) override {}
    void SelectClipRect(const LRect&) override {}
    SPoint SetViewportOrg(int x, int y) override { return {x, y}; }
    SPoint LPtoDP(SPoint point) const override { return point; }
    SPoint DPtoLP(SPoint point) const override { return point; }
    bool IsPrinting() const override { return false; }
    bool IsRaster() const override { return true; }
    int GetDeviceCaps(int) const override { return 96; }
    std::unique_ptr<CDC> CreateCompatibleDC(int, int) const override { return nullptr; }

    // The metrics of a recorded music character at the em it was drawn at.
    platform::GlyphMetrics metricsOf(const Text& text) const
    {
        // Measured at the em stored with the text, since the selection may have changed by now.
        // The first character alone counts, and one without metadata leaves the zeros in place.
        platform::GlyphMetrics metrics{};
        musicMetrics(static_cast<unsigned char>(text.text[0]), text.em, metrics);
        return metrics;
    }

private:
    std::string face() const { return m_pFont != nullptr ? m_pFont->Description().lfFaceName : ""; }
    // lfHeight may be negative or positive; -16 and 16 both count as an em of 16.
    int em() const { return m_pFont != nullptr ? std::abs(m_pFont->Description().lfHeight) : 0; }
    // A music character's box from the metadata at four staff spaces to the em.
    bool musicMetrics(unsigned char character, int em, platform::GlyphMetrics& metrics) const
    {
        const platform::MusicCharacter* glyph = platform::FindMusicCharacter(character);
        if (glyph == nullptr)
            return false;
        const GlyphBox box = glyphBox(m_sMetadata, glyph->parts[0].name);
        if (!box.found)
            return false;
        // At em 160 a staff space is 40 units, so a width of 1.18 spaces is 47.2 and rounds to 47.
        const double space = em / 4.0;
        const auto units = [space](double v) { return static_cast<int>(std::lround(v * space)); };
        metrics.m_nBlackBoxX = units(box.neX - box.swX);
        metrics.m_nBlackBoxY = units(box.neY - box.swY);
        // The origins are offsets from the drawing point: the box starts at x + m_nOriginX, its
        // top is at y - m_nOriginY, and adding m_nBlackBoxY to that gives the bottom. The test's
        // position checks rest on this.
        metrics.m_nOriginX = units(box.swX);
        metrics.m_nOriginY = units(box.neY);
        metrics.m_nCellIncX = units(box.advance);
        metrics.m_nCellIncY = 0;
        return true;
    }

    CFont m_DefaultFont;
    const CFont* m_pFont = &m_DefaultFont;
    COLORREF m_crText = 0;
    int m_nBkMode = 0;
    unsigned m_nAlign = 0;
};

} // namespace

// Every row gets its own device and cursor, so text recorded for one row is not counted in
// another. Draw's calls are split by face, and the music characters are then walked in drawing
// order.
TEST(TempoMarkDrawing, TheBeatNoteStandsOnTheBottomWithItsFlagAndDots)
{
    // value is the record's note code, where one more halves the note: 4 is a quarter, 5 an
    // eighth. head and flag are music-font codes, and flag 0 means that none is expected.
    struct Row {
        const char* name;
        int value, dots;
        unsigned char head, flag;
    };
    const Row rows[] = {
        {"quarter", 4, 0, 0x3E, 0},
        {"dotted quarter", 4, 1, 0x3E, 0},
        {"eighth", 5, 0, 0x3E, 0x46},
        {"double-dotted sixteenth", 6, 2, 0x3E, 0x47},
        {"half", 3, 0, 0x40, 0},
        {"whole", 2, 0, 0x44, 0},
        {"a code past the table draws a quarter", 12, 0, 0x3E, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MetricRecordingDC dc;
        ASSERT_FALSE(dc.m_sMetadata.empty()) << "Bravura's metadata.json beside the font";
        CTempoMarkCursor mark;
        ASSERT_TRUE(mark.CreateDetached());
        auto* record = reinterpret_cast<MetronomeRecord*>(mark.GetObject());
        record->m_bValue = static_cast<std::uint8_t>(row.value);
        record->m_bDots = static_cast<std::uint8_t>(row.dots);
        record->m_wTempo = 96;
        const LRect rect{1000, 400, 1600, 560}; // d = 40
        EXPECT_NE(mark.Draw(dc, rect, 0, 1), 0);

        std::vector<MetricRecordingDC::Text> music;
        const MetricRecordingDC::Text* tempo = nullptr;
        // The music texts are copied, but tempo points into the device's list. That holds as long
        // as nothing more is drawn, for a growing vector may move its elements.
        for (const auto& text : dc.m_aTexts) {
            if (text.face == platform::MusicFontFaceName())
                music.push_back(text);
            else
                tempo = &text;
        }
        // The double-dotted sixteenth needs 1 + 1 + 2 = 4 characters. A mismatch ends the test
        // here, because the lines below index music by position.
        ASSERT_EQ(music.size(), static_cast<std::size_t>(1 + (row.flag != 0) + row.dots));
        ASSERT_NE(tempo, nullptr);
        EXPECT_EQ(tempo->text, " = 96  ");

        const auto head = dc.metricsOf(music[0]);
        EXPECT_EQ(static_cast<unsigned char>(music[0].text[0]), row.head);
        EXPECT_EQ(music[0].x + head.m_nOriginX, rect.left) << "the head's box starts at the left";
        EXPECT_EQ(music[0].y - head.m_nOriginY + head.m_nBlackBoxY, rect.bottom)
            << "the head's box stands on the bottom";
        std::size_t next = 1;
        if (row.flag != 0) {
            const auto flag = dc.metricsOf(music[1]);
            EXPECT_EQ(static_cast<unsigned char>(music[1].text[0]), row.flag);
            EXPECT_EQ(music[1].y - flag.m_nOriginY, music[0].y - head.m_nOriginY)
                << "the flag's top is level with the head's";
            EXPECT_EQ(music[1].x + flag.m_nOriginX, rect.left + head.m_nCellIncX);
            ++next;
        }
        for (; next < music.size(); ++next) {
            const auto dot = dc.metricsOf(music[next]);
            EXPECT_EQ(static_cast<unsigned char>(music[next].text[0]), 0x42);
            EXPECT_EQ(music[next].y - dot.m_nOriginY + dot.m_nBlackBoxY, rect.bottom)
                << "a dot stands on the bottom";
            // The first dot has no dot before it to compare with. With a flag it is at index 2, so
            // the comparison starts at 3.
            if (next > 1 + static_cast<std::size_t>(row.flag != 0)) {
                EXPECT_GT(music[next].x, music[next - 1].x) << "dots run to the right";
            }
        }
    }
}

// Either zero is enough to suppress the mark: the first pair has a quarter without a tempo, the
// second a tempo of 120 without a note. Draw then returns 0 and must not have sent any text.
TEST(TempoMarkDrawing, AMarkWithoutTempoOrValueDrawsNothing)
{
    for (const auto& [value, tempo] : {std::pair{4, 0}, std::pair{0, 120}}) {
        MetricRecordingDC dc;
        CTempoMarkCursor mark;
        ASSERT_TRUE(mark.CreateDetached());
        auto* record = reinterpret_cast<MetronomeRecord*>(mark.GetObject());
        record->m_bValue = static_cast<std::uint8_t>(value);
        record->m_wTempo = static_cast<std::uint16_t>(tempo);
        EXPECT_EQ(mark.Draw(dc, {0, 0, 100, 40}, 0, 1), 0);
        EXPECT_TRUE(dc.m_aTexts.empty());
    }
    // CreateDetached was not called, so this cursor has no record; Draw has to cope with that and
    // return 0.
    CTempoMarkCursor none;
    MetricRecordingDC dc;
    EXPECT_EQ(none.Draw(dc, {0, 0, 100, 40}, 0, 1), 0);
}
