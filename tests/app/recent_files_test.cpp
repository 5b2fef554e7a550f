#include "app/recent_files.h"
#include "platform/settings_test_file.h"

#include <gtest/gtest.h>

TEST(RecentFiles, NewestFirstFourAtMostAndKeptBetweenRuns)
{
    TempSettingsFile settings;
    CRecentFileList list;
    list.Load();
    EXPECT_TRUE(list.Files().empty());
    for (const char* file : {"/a.vov", "/b.vov", "/c.vov", "/d.vov", "/e.vov"})
        list.Add(file);
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/e.vov", "/d.vov", "/c.vov", "/b.vov"}));
    list.Add("/c.vov");
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/c.vov", "/e.vov", "/d.vov", "/b.vov"}))
        << "an entry opened again moves up";
    list.Add("");
    EXPECT_EQ(list.Files().size(), 4u);
    list.Save();

    CRecentFileList next;
    next.Load();
    EXPECT_EQ(next.Files(), list.Files());
    next.Remove(0);
    next.Remove(7);
    next.Save();
    CRecentFileList third;
    third.Load();
    EXPECT_EQ(third.Files(), (std::vector<std::string>{"/e.vov", "/d.vov", "/b.vov"}))
        << "a removed entry's key is cleared";
    EXPECT_EQ(platform::GetProfileString("Recent File List", "File1", ""), "/e.vov");
}
