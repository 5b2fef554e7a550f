#include "platform/path_parts.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(PathParts, FoldersAndFileNamesWithEitherSeparator)
{
    struct Row {
        const char* path;
        const char* folderWith;
        const char* folderWithout;
        const char* title;
    };
    const Row rows[] = {
        {"C:\\Scores\\song.vov", "C:\\Scores\\", "C:\\Scores", "song.vov"},
        {"/home/u/song.vov", "/home/u/", "/home/u", "song.vov"},
        {"C:\\Scores/mixed\\a.vov", "C:\\Scores/mixed\\", "C:\\Scores/mixed", "a.vov"},
        {"song.vov", "", "", "song.vov"},
        {"\\song.vov", "\\", "", "song.vov"},
        {"/", "/", "", ""},
        {"folder/", "folder/", "folder", ""},
        {"", "", "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetDirectoryPart(row.path, true), row.folderWith) << row.path;
        EXPECT_EQ(GetDirectoryPart(row.path, false), row.folderWithout) << row.path;
        EXPECT_EQ(GetFileTitlePart(row.path), row.title) << row.path;
    }
}
