/*
 * Checks text lookup by numeric id and the filling of numbered placeholders against literal
 * expected texts.
 */
#include "platform/string_table.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(StringTable, HoldsTheStoreTexts)
{
    // An absent id such as 1 yields empty text, so only HasString tells that it is missing.
    EXPECT_EQ(LoadString(24578), "Can't allocate memory for score header buffer");
    EXPECT_EQ(LoadString(24579), "MESSAGE");
    EXPECT_TRUE(HasString(24579));
    EXPECT_FALSE(HasString(1));
    EXPECT_EQ(LoadString(1), "");
}

TEST(StringTable, FormatsPlaceholders)
{
    struct Row {
        const char* name;
        const char* text;
        std::initializer_list<std::string_view> args;
        const char* expected;
    };
    // Placeholders count from one: with x and y, "%2 then %1" takes y first and gives "y then x".
    const Row rows[] = {
        {"one placeholder",
         "Error during loading file: %1",
         {"a.dll"},
         "Error during loading file: a.dll"},
        {"order of arguments", "%2 then %1", {"x", "y"}, "y then x"},
        {"repeated", "%1%1", {"ab"}, "abab"},
        {"missing argument stays", "%1 and %2", {"x"}, "x and %2"},
        {"percent without digit", "100% of %1", {"it"}, "100% of it"},
        {"%0 is not a placeholder", "%0", {"x"}, "%0"},
        {"argument is not rescanned", "%1", {"%1"}, "%1"},
        {"trailing percent", "50%", {}, "50%"},
    };
    // The span owns nothing; it views the argument array, which lives as long as rows.
    for (const Row& row : rows)
        EXPECT_EQ(FormatText(row.text, std::span{row.args.begin(), row.args.size()}), row.expected)
            << row.name;
}
