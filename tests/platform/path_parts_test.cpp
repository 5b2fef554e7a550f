/*
 * Checks how a path is split into its folder and file name, and how a chosen name gets the
 * extension of the type being written. Each test walks a table of literal strings and compares the
 * results exactly, without creating a file, so the rows may name folders of either system.
 */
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
        // The flag decides whether the last separator stays. For "\song.vov" the folder is "\"
        // with it and an empty string without it, so the second form cannot tell the root from no
        // folder.
        EXPECT_EQ(GetDirectoryPart(row.path, true), row.folderWith) << row.path;
        EXPECT_EQ(GetDirectoryPart(row.path, false), row.folderWithout) << row.path;
        EXPECT_EQ(GetFileTitlePart(row.path), row.title) << row.path;
    }
}

// A file of one type is written under a name of its type: the name chosen
// keeps an extension of the type, has a score's replaced, and otherwise gets
// the type's added after any dots of its own.
TEST(PathParts, AFileOfOneTypeIsNamedForItsType)
{
    struct Row {
        const char* name;
        const char* path;
        const char* written;
    };
    const Row rows[] = {
        {"no extension", "/music/little", "/music/little.mid"},
        {"its own extension", "/music/little.mid", "/music/little.mid"},
        {"another of its own, in capitals", "/music/little.MIDI", "/music/little.MIDI"},
        {"a score's name", "/music/little.vov", "/music/little.mid"},
        {"a score's name in capitals", "/music/LITTLE.VOV", "/music/LITTLE.mid"},
        {"dots of its own", "/music/Op. 27 No. 2", "/music/Op. 27 No. 2.mid"},
        {"a dot in a folder only", "/music/v1.2/little", "/music/v1.2/little.mid"},
        {"a Windows folder", "C:\\music\\little.vov", "C:\\music\\little.mid"},
        {"just the extension's letters", "/music/vov", "/music/vov.mid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first extension of the list is the one added; the others are only accepted.
        // "little.vov" becomes "little.mid", while "little.MIDI" stays as it is.
        EXPECT_EQ(PathOfFileType(row.path, {"mid", "midi"}, kScoreFileExtension), row.written);
    }
    // With an empty third argument no extension is replaced, so "b.mid" becomes "b.mid.vov".
    EXPECT_EQ(PathOfFileType("/music/b.mid", {"vov"}, ""), "/music/b.mid.vov")
        << "a score saved without a foreign type keeps every name it was given";
}
