// Properties applied to every object of a kind on the score files the
// independent fixture writer (tests/vovdoc/vov/make_vov_fixtures.py) makes:
// each file's stave holds a dynamics mark (code 7, velocity 99) and a slur
// whose end part is missing, and no hairpin.

#include "../vov/vov_test_support.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/vov_object.h"
#include "vovdoc/commands/object_properties.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace properties_fixtures
{
namespace
{

// Runs property setters on score files of four versions and compares the first stave's bytes
// before and after. The suite writes the files once into the folder this pointer owns, and each
// row reads its file into a fresh document, so one row's change never reaches the next. Cursor 3
// does the test's own reading, which leaves cursor 0 free to show whether a setter puts it back.
TempFolder* g_pWritten = nullptr;

class ObjectPropertiesOnFixtures : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the command is put together, because its path is the
        // writer's last argument.
        g_pWritten = new TempFolder;
        const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER +
                                    " write " + g_pWritten->path;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete g_pWritten;
        // Cleared so that no dangling pointer stays behind once the suite's folder is gone.
        g_pWritten = nullptr;
    }
    static std::vector<std::uint8_t> Fixture(int version)
    {
        // Version 265, for example, is read from "/v265.vov" in the suite's folder.
        return ReadFileBytes(g_pWritten->path + "/v" + std::to_string(version) + ".vov");
    }
};

// The bytes of the first stave's stream, cursor 3 left at the score level.
std::vector<std::uint8_t> firstStave(ScoreContext* context)
{
    // The levels are selected from the score part down to the stave, starting from a reset cursor.
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    SelectPage(context, 3, 0);
    SelectSystem(context, 3, 0);
    SelectStave(context, 3, 0);
    std::uint8_t* block = GetScoreCursor(context, 3)->m_pStave;
    const auto* header = StaveHeaderOf(block);
    // A copy of the m_nUsed bytes in use, so the snapshot taken before a setter is not touched by
    // what the setter writes.
    std::vector<std::uint8_t> bytes(StaveStreamOf(block), StaveStreamOf(block) + header->m_nUsed);
    ResetCursor(context, 3);
    return bytes;
}

// The record of `tag` in a stave stream; null when absent.
const std::uint8_t* recordIn(const std::vector<std::uint8_t>& stream, const char* tag)
{
    // Byte 4 of a record is its size and so the step to the next one. The bound keeps that byte
    // inside the vector, and a size of 0 ends a walk that would otherwise never advance.
    for (std::size_t at = 0; at + 5 <= stream.size() && stream[at + 4] != 0; at += stream[at + 4])
        if (HasTag(stream.data() + at, tag))
            return stream.data() + at;
    return nullptr;
}

} // namespace
} // namespace properties_fixtures

using properties_fixtures::ObjectPropertiesOnFixtures;

TEST_F(ObjectPropertiesOnFixtures, EachKindChangesOnlyItsMatchingObjectsInEveryFileVersion)
{
    struct Row {
        const char* name;
        std::function<int(CScore&)> set;
        const char* tag;              // the record looked at, or null: none changes
        std::function<int(const std::uint8_t*)> read;
        int expected;
    };
    const auto velocity = [](const std::uint8_t* r) { return static_cast<int>(DynamicView(r).m_bVelocity); };
    const Row rows[] = {
        {"dynamics of the file's mark", [](CScore& s) { return SetAllDynamics(s, 64, 7); }, "dyns", velocity, 64},
        {"dynamics of another mark", [](CScore& s) { return SetAllDynamics(s, 64, 6); }, nullptr, nullptr, 0},
        {"a slur without its end is left", [](CScore& s) { return SetAllSlurs(s, 30, true); }, nullptr,
         nullptr, 0},
        {"no hairpin in the file", [](CScore& s) { return SetAllHairpins(s, 70, 90, 1); }, nullptr, nullptr, 0},
    };
    for (const int version : {265, 284, 294, 298}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(version) + ": " + row.name);
            ReadTarget target;
            ASSERT_EQ(target.Read(Fixture(version)), VovError::None);
            CScore& score = *target.doc.GetScore();
            ScoreContext* context = score.GetContext();
            const std::vector<std::uint8_t> before = properties_fixtures::firstStave(context);
            // Without a slur in the file, the row that expects slurs to be left alone would pass
            // without testing anything.
            ASSERT_NE(properties_fixtures::recordIn(before, "slur"), nullptr);
            // Cursor 0 is parked at system 0, so a setter that walks the score with it and forgets
            // to restore it shows up below.
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            SelectPage(context, 0, 0);
            SelectSystem(context, 0, 0);
            const int level = GetCursorLevel(context, 0);

            // The result is 0 whether or not something matched, so only the stave's bytes tell the
            // rows apart.
            EXPECT_EQ(row.set(score), 0);
            EXPECT_EQ(GetCursorLevel(context, 0), level) << "cursor 0 put back";
            EXPECT_EQ(GetIndexAtDepth(context, 0, CD_SYSTEM), 0);
            const std::vector<std::uint8_t> after = properties_fixtures::firstStave(context);
            if (row.tag == nullptr) {
                EXPECT_EQ(after, before);
                // These rows have no read function, so the checks below must not be reached.
                continue;
            }
            const std::uint8_t* changed = properties_fixtures::recordIn(after, row.tag);
            ASSERT_NE(changed, nullptr);
            EXPECT_EQ(row.read(changed), row.expected);
            // Nothing but that record's field changed.
            std::vector<std::uint8_t> expected = before;
            // The record's offset in the new bytes is used in the old ones too. Copying its
            // changed[4] bytes over leaves any difference elsewhere, or in the stream's length, to
            // fail the comparison.
            const auto at = static_cast<std::size_t>(changed - after.data());
            std::memcpy(expected.data() + at, changed, changed[4]);
            EXPECT_EQ(after, expected);
        }
    }
}
