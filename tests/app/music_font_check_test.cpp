/*
 * Tests the music font check two ways: FindMusicFontProblem is given a path directly, while
 * CheckMusicFont takes none and is steered through an environment variable, with a scripted
 * message box recording what it shows.
 */
#include "app/music_font_check.h"
#include "platform/music_font.h"
#include "support/scripted_message_box.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

constexpr const char* kTextFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Points the program's music font elsewhere while it lives.
class MusicFontOverride
{
public:
    explicit MusicFontOverride(const char* path)
    {
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        if (const char* previous = std::getenv("ORVANTA_MUSIC_FONT"))
            m_strPrevious = previous;
        setenv("ORVANTA_MUSIC_FONT", path, 1);
    }
    ~MusicFontOverride()
    {
        if (m_strPrevious.empty())
            unsetenv("ORVANTA_MUSIC_FONT");
        else
            setenv("ORVANTA_MUSIC_FONT", m_strPrevious.c_str(), 1);
    }
    // A copy's destructor would also write the variable, ending an override still in force.
    MusicFontOverride(const MusicFontOverride&) = delete;
    MusicFontOverride& operator=(const MusicFontOverride&) = delete;

private:
    std::string m_strPrevious;
};

} // namespace

TEST(MusicFontCheck, TheInstalledFontDrawsEveryCharacter)
{
    ScriptedMessageBox box;
    // An empty string means no problem was found.
    EXPECT_EQ(FindMusicFontProblem(platform::MusicFontPath()), "");
    EXPECT_TRUE(CheckMusicFont());
    EXPECT_TRUE(box.Calls().empty());
}

TEST(MusicFontCheck, AFontWithoutTheGlyphsWarns)
{
    const std::string problem = FindMusicFontProblem(kTextFont);
    EXPECT_NE(problem.find("lacks"), std::string::npos) << problem;
    // The first glyph of the table is named among the missing ones.
    const platform::MusicGlyphPart& first = platform::MusicCharacters().front().parts[0];
    EXPECT_NE(problem.find(first.name), std::string::npos) << problem;
    EXPECT_NE(FindMusicFontProblem(ORVANTA_ICONS_DIR "/open.svg").find("cannot be read as a font"),
              std::string::npos);

    ScriptedMessageBox box;
    const MusicFontOverride font(kTextFont);
    EXPECT_FALSE(CheckMusicFont());
    // Stops the test on a wrong count, since the lines below index the first call.
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_MUSIC_FONT_INCOMPLETE);
    EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Warning);
    // The override names the font passed directly above, so both texts must match.
    EXPECT_EQ(box.Calls()[0].detail, problem);
}
