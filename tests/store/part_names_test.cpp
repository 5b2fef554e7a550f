/*
 * Checks how a part's name and abbreviation are resolved, either from strings of its own or from
 * an instrument template, and when reading or changing them is refused. Each table row runs one
 * action on part 1 of a fresh score and then reads the names back, so both the return value and
 * the lasting effect are compared. A score part has to be selected on the cursor first, since the
 * context-level read returns 0 without one. The last test applies the same rules to a bare array
 * of entries and a template table, with no score or cursor.
 */
#include "store/part_names.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"
#include "voice_midi_helpers.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{

// Holds copies of the strings, so a result does not depend on the buffers that GetPartNames
// pointed into.
struct Names {
    int result;
    std::string name;
    std::string abbreviation;
};

Names namesOf(ScoreContext* context, int part)
{
    // Null at the start, so a read that sets nothing gives empty strings below; building a
    // std::string from a null pointer is undefined.
    const char* name = nullptr;
    const char* abbreviation = nullptr;
    const int result = GetPartNames(context, 0, part, &name, &abbreviation);
    return {result, name ? name : "", abbreviation ? abbreviation : ""};
}

} // namespace

TEST(PartNames, OwnAndTemplateNames)
{
    struct Row {
        const char* name;
        // A std::function and not a plain function pointer, because one row captures longName and
        // a capturing lambda does not convert to a pointer.
        std::function<int(ScoreContext*)> act; // on part 1; its result
        int result;
        Names shown; // GetPartNames of part 1 afterwards
    };
    // Templates: 0 "Violin I"/"Vio1", 1 "Cello"/"Cel".
    const std::string longName(200, 'n');
    const Row rows[] = {
        {"own names",
         [](ScoreContext* c) { return SetPartNames(c, 0, 1, "Solo", "S."); },
         1,
         {1, "Solo", "S."}},
        {"a template's names",
         [](ScoreContext* c) { return SetPartTemplate(c, 0, 1, 1); },
         1,
         {1, "Cello", "Cel"}},
        {"only a name: the template's abbreviation becomes the part's own",
         [](ScoreContext* c) {
             // Template 0 supplies the half passed as null: "Vio1" is kept beside the new name
             // "Violino".
             SetPartTemplate(c, 0, 1, 0);
             return SetPartNames(c, 0, 1, "Violino", nullptr);
         },
         1,
         {1, "Violino", "Vio1"}},
        {"own names are cut to 127 and 15 characters",
         [&longName](ScoreContext* c) {
             return SetPartNames(c, 0, 1, longName.c_str(), "abcdefghijklmnopqrstuvwxyz");
         },
         1,
         {1, std::string(127, 'n'), "abcdefghijklmno"}},
        {"a template beyond the count is refused; a new part shows template 0",
         [](ScoreContext* c) { return SetPartTemplate(c, 0, 1, 2); },
         0,
         {1, "Violin I", "Vio1"}},
        {"a negative template is refused",
         [](ScoreContext* c) { return SetPartTemplate(c, 0, 1, -1); },
         0,
         {1, "Violin I", "Vio1"}},
        {"a part whose template left the table has no names to read",
         [](ScoreContext* c) {
             SetPartTemplate(c, 0, 1, 1);
             // Lowering the count from 2 to 1 after the link was made strands index 1 past the
             // end, a state SetPartTemplate itself would refuse to create.
             c->m_Templates.m_awHeader[0] = 1;
             return 1;
         },
         1,
         {0, "", ""}},
        {"names cannot be kept from a template that left the table",
         [](ScoreContext* c) {
             SetPartTemplate(c, 0, 1, 1);
             c->m_Templates.m_awHeader[0] = 1;
             // The null name would have to come from template 1, which can no longer be read, so
             // the call fails and the part stays without readable names.
             return SetPartNames(c, 0, 1, nullptr, "C.");
         },
         0,
         {0, "", ""}},
        {"both names given need no template",
         [](ScoreContext* c) {
             SetPartTemplate(c, 0, 1, 1);
             c->m_Templates.m_awHeader[0] = 1;
             // Nothing has to be looked up here, and the part's own strings take the place of the
             // dead link, so the read afterwards succeeds.
             return SetPartNames(c, 0, 1, "Cello", "Vc.");
         },
         1,
         {1, "Cello", "Vc."}},
        {"a part given back its own name keeps it",
         [](ScoreContext* c) {
             SetPartNames(c, 0, 1, "Oboe", "Ob.");
             const char* name = nullptr;
             GetPartNames(c, 0, 1, &name, nullptr);
             // The pointer may lead into the part's own buffer, so the setter must cope with a
             // source and a destination that are the same memory.
             return SetPartNames(c, 0, 1, name, "Hb.");
         },
         1,
         {1, "Oboe", "Hb."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The actions change part 1 and some shorten the template table, so rows cannot share a
        // score.
        TestScore score;
        ScoreContext* c = score.context;
        AddTemplate(c, "Violin I", "Vio1", 40, 0);
        AddTemplate(c, "Cello", "Cel", 42, 0);
        ASSERT_EQ(SelectScorePart(c, 0, 0), SL_SCOREPART);
        EXPECT_EQ(row.act(c), row.result);
        const Names shown = namesOf(c, 1);
        EXPECT_EQ(shown.result, row.shown.result);
        // Rows whose read is refused are checked by return value alone.
        if (row.shown.result) {
            EXPECT_EQ(shown.name, row.shown.name);
            EXPECT_EQ(shown.abbreviation, row.shown.abbreviation);
        }
    }
}

TEST(PartNames, ATemplateCountBeyond256ReadsOnly256)
{
    TestScore score;
    ScoreContext* c = score.context;
    // The stored count claims 300 templates, yet index 256 is refused: the count is capped before
    // it is used as a bound, leaving 255 as the last usable index.
    c->m_Templates.m_awHeader[0] = 300;
    ASSERT_EQ(SelectScorePart(c, 0, 0), SL_SCOREPART);
    EXPECT_EQ(SetPartTemplate(c, 0, 0, 255), 1);
    EXPECT_EQ(SetPartTemplate(c, 0, 0, 256), 0);
}

TEST(PartNames, RefusedArguments)
{
    TestScore score;
    ScoreContext* c = score.context;
    const char* name = nullptr;
    // Has to run before the selection below, as it tests the state without a score part.
    EXPECT_EQ(GetPartNames(c, 0, 0, &name, nullptr), 0) << "no score part selected";
    ASSERT_EQ(SelectScorePart(c, 0, 0), SL_SCOREPART);
    EXPECT_EQ(GetPartNames(nullptr, 0, 0, &name, nullptr), 0);
    EXPECT_EQ(GetPartNames(c, 4, 0, &name, nullptr), 0);
    EXPECT_EQ(GetPartNames(c, -1, 0, &name, nullptr), 0);
    EXPECT_EQ(SetPartNames(c, 0, 36, "A", "B"), 0);
    EXPECT_EQ(SetPartNames(c, 0, -1, "A", "B"), 0);
    // Covers the refused reads above together: none of them wrote to the output pointer.
    EXPECT_EQ(name, nullptr);
}

TEST(PartNames, LooseTable)
{
    PartEntry entries[kMaxParts] = {};
    InstrumentTemplateTable templates{};
    templates.m_awHeader[0] = 1;
    std::strcpy(templates.m_aEntries[0].m_szName, "Harp");
    std::strcpy(templates.m_aEntries[0].m_szAbbrev, "Hp.");
    entries[3].m_nTemplate = 0;
    const char* name = nullptr;
    const char* abbreviation = nullptr;
    EXPECT_EQ(GetTableEntryNames(entries, 3, nullptr, &name, &abbreviation), 0)
        << "a template index without a template table";
    ASSERT_EQ(GetTableEntryNames(entries, 3, &templates, &name, &abbreviation), 1);
    EXPECT_STREQ(name, "Harp");
    // The null name is filled with "Harp" from the template, then the link becomes -1. From there
    // on the entry stands alone, which is why the next read works without a table.
    ASSERT_EQ(SetTableEntryNames(entries, 3, nullptr, "H.", &templates), 1);
    EXPECT_STREQ(entries[3].m_szName, "Harp");
    EXPECT_EQ(entries[3].m_nTemplate, -1);
    ASSERT_EQ(GetTableEntryNames(entries, 3, nullptr, &name, &abbreviation), 1)
        << "own names need no template table";
    EXPECT_STREQ(abbreviation, "H.");
    // Index 1 equals the count of 1, so it is already out of range; the valid index 0 is refused
    // too when there is no table to check it against.
    EXPECT_EQ(SetTableEntryTemplate(entries, 3, 1, &templates), 0);
    EXPECT_EQ(SetTableEntryTemplate(entries, 3, 0, nullptr), 0);
    ASSERT_EQ(SetTableEntryTemplate(entries, 3, 0, &templates), 1);
    // Linking a template empties the entry's own name.
    EXPECT_EQ(entries[3].m_szName[0], 0);
    EXPECT_EQ(SetTableEntryNames(entries, 36, "A", "B", &templates), 0);
}
