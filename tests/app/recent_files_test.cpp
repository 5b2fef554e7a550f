/*
 * Checks the recent file list against a temporary settings file, reading it back through fresh
 * list objects so that what was stored is compared, not what the tested list holds in memory. The
 * first test covers order, limit and an explicit save; the second covers the mode in which changes
 * store themselves.
 */
#include "app/recent_files.h"
#include "platform/file_replacement_counter.h"
#include "platform/settings_test_file.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(RecentFiles, NewestFirstFourAtMostAndKeptBetweenRuns)
{
    TempSettingsFile settings;
    CRecentFileList list;
    list.Load();
    EXPECT_TRUE(list.Files().empty());
    for (const char* file : {"/a.vov", "/b.vov", "/c.vov", "/d.vov", "/e.vov"})
        list.Add(file);
    // Five files went in, so the oldest, /a.vov, has dropped off the end.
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
    // Index 7 is past the three entries left and must change nothing.
    next.Remove(7);
    next.Save();
    CRecentFileList third;
    third.Load();
    EXPECT_EQ(third.Files(), (std::vector<std::string>{"/e.vov", "/d.vov", "/b.vov"}))
        << "a removed entry's key is cleared";
    // Keys count from 1, so File1 holds the newest entry.
    EXPECT_EQ(platform::GetProfileString("Recent File List", "File1", ""), "/e.vov");
}

// Once the program is on the screen each change of the list is stored at
// once, in one write of the settings file, so that a program killed later
// keeps it; a step that changes nothing writes nothing.
TEST(RecentFiles, EachChangeIsStoredAtOnceOnceAsked)
{
    TempSettingsFile settings;
    // Loads a new list on each call, so it sees only what has reached the settings.
    const auto stored = [] {
        CRecentFileList read;
        read.Load();
        return read.Files();
    };
    CRecentFileList list;
    list.Load();
    list.Add("/start.vov");
    EXPECT_TRUE(stored().empty()) << "the start's changes wait for its first paint";
    ASSERT_TRUE(list.Save());
    list.SaveEachChange();

    struct Step {
        const char* name;
        std::function<void(CRecentFileList&)> change;
        std::vector<std::string> files; // stored after the step
        int writes;                     // of the settings file
    };
    // The steps build on each other: each starts from the list the one before it left, so their
    // order matters.
    const Step steps[] = {
        {"a file opened", [](CRecentFileList& l) { l.Add("/a.vov"); }, {"/a.vov", "/start.vov"}, 1},
        {"the newest opened again",
         [](CRecentFileList& l) { l.Add("/a.vov"); },
         {"/a.vov", "/start.vov"},
         0},
        {"an older one opened again",
         [](CRecentFileList& l) { l.Add("/start.vov"); },
         {"/start.vov", "/a.vov"},
         1},
        {"no path", [](CRecentFileList& l) { l.Add(""); }, {"/start.vov", "/a.vov"}, 0},
        {"one removed", [](CRecentFileList& l) { l.Remove(1); }, {"/start.vov"}, 1},
        {"none removed", [](CRecentFileList& l) { l.Remove(3); }, {"/start.vov"}, 0},
    };
    for (const Step& step : steps) {
        // A new counter for each step, made before the change, keeps earlier writes out of the
        // count.
        FileReplacementCounter writes(settings.Path());
        // Without a working watch, the steps that expect 0 writes would pass without proving
        // anything.
        ASSERT_TRUE(writes.IsWatching());
        step.change(list);
        EXPECT_EQ(writes.Count(), step.writes) << step.name;
        EXPECT_EQ(stored(), step.files) << step.name;
    }
}
