/*
 * Checks the two conversions between Windows-1252 text, as files hold it, and the UTF-8 shown to
 * the user, first both ways and then for input that one side cannot hold.
 */
#include "platform/text_codepage.h"

#include <gtest/gtest.h>

TEST(TextCodepage, FileTextsConvertAtTheInterface)
{
    struct Row {
        const char* name;
        std::string file;  // Windows-1252
        std::string shown; // UTF-8
    };
    // A hex escape takes in every hex digit that follows, so the letters after one here, t and x,
    // are not hex digits.
    const Row rows[] = {
        {"plain ASCII", "Sonata", "Sonata"},
        {"Latin-1 letters", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {"the euro sign of 0x80", "\x80", "\xE2\x82\xAC"},
        {"typographic quotes", "\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Cp1252ToUtf8(row.file), row.shown);
        EXPECT_EQ(Utf8ToCp1252(row.shown), row.file);
    }
}

TEST(TextCodepage, WhatTheOtherSideCannotHoldIsMarked)
{
    struct Row {
        const char* name;
        std::string from;
        std::string to;
        // Picks the one direction checked, as a replacement mark cannot be turned back.
        bool toFile;
    };
    const Row rows[] = {
        {"an unassigned byte", "\x81", "\xEF\xBF\xBD", false},
        {"a character outside the code page", "\xE6\x97\xA5", "?", true},
        {"a broken sequence", "\xC3", "?", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.toFile ? Utf8ToCp1252(row.from) : Cp1252ToUtf8(row.from), row.to);
    }
}
