/*
 * Pins the table of record kinds that the object stream relies on: the tag, size and type number
 * of each row, and the lookups between them. One test also makes a record of each kind on a real
 * stave, so the table and NewObject must agree. The others work on bare tags or on stamped byte
 * buffers, without a score. They cover the chord test by tag and the place where a record keeps
 * its group id.
 */
#include "store/chord_group.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/span_records.h"
#include "store/vov_object.h"
#include "support/score_fixture.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(ObjectKinds, TheFortyEightRows)
{
    struct Row {
        const char* tag;
        int size;
    };
    // Tags and sizes as the record layouts fix them, row = object type.
    const Row expected[OT_COUNT] = {
        {"arpg", 24}, {"barl", 32}, {"beam", 24}, {"bea~", 12}, {"clef", 18}, {"grcn", 24},
        {"kysg", 24}, {"not~", 18}, {"sbeg", 18}, {"send", 18}, {"stem", 36}, {"stdr", 16},
        {"tmsg", 20}, {"tupl", 30}, {"tup~", 16}, {"vrte", 24}, {"dyns", 18}, {"temp", 22},
        {"repe", 18}, {"tieb", 42}, {"tie-", 42}, {"tril", 22}, {"tri-", 22}, {"slur", 42},
        {"slu-", 42}, {"dyna", 22}, {"dyn-", 22}, {"all8", 26}, {"all^", 20}, {"rept", 20},
        {"rep-", 20}, {"text", 20}, {"guch", 72}, {"pedl", 18}, {"pedd", 22}, {"ped^", 16},
        {"fing", 18}, {"temk", 20}, {"bowg", 18}, {"brth", 18}, {"sfzd", 26}, {"sfz^", 20},
        {"ritt", 26}, {"rit^", 20}, {"acct", 26}, {"acc^", 20}, {"cres", 26}, {"cre^", 20},
    };
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    for (int type = 0; type < OT_COUNT; ++type) {
        SCOPED_TRACE(expected[type].tag);
        EXPECT_STREQ(GetObjectTypeTag(type), expected[type].tag);
        // The terminator lets the tag be used as a C string, as the comparison above does.
        EXPECT_EQ(g_VovObjTypes[type].m_szTag[4], '\0');
        EXPECT_EQ(GetObjectTypeOfTag(expected[type].tag), type);

        // Each new record goes directly behind the stave begin, in front of those made in earlier
        // rounds.
        FirstObject(score.context, 0);
        NextObject(score.context, 0);
        const std::uint8_t* record = NewObject(score.context, 0, expected[type].size, type);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(GetObjectType(record), type);
        EXPECT_EQ(GetObjectSize(record), expected[type].size);
        // Bytes 0 to 3 hold the tag and byte 4 the size, so the zeroed part starts at 5.
        for (int i = 5; i < expected[type].size; ++i)
            ASSERT_EQ(record[i], 0) << "byte " << i << " of a new record";
    }
    EXPECT_EQ(GetObjectTypeTag(OT_COUNT), nullptr);
    EXPECT_EQ(GetObjectTypeTag(-1), nullptr);
}

TEST(ObjectKinds, UnknownTagsHaveNoType)
{
    EXPECT_EQ(GetObjectType(nullptr), -1);
    EXPECT_EQ(GetObjectType("xxxx"), -1);
    EXPECT_EQ(GetObjectType("VRTE"), -1) << "tags are case-sensitive";
    EXPECT_EQ(GetObjectType("vrt"), -1);
}

// A chord record is told by its tag alone: it must answer as the type
// lookup does for every row's tag, for tags of no row and for none.
TEST(ObjectKinds, ChordRecordsAreTheChordRowsTags)
{
    for (int type = 0; type < OT_COUNT; ++type)
        EXPECT_EQ(IsChordRecord(g_VovObjTypes[type].m_szTag), type == OT_VRTE || type == OT_GRCN)
            << g_VovObjTypes[type].m_szTag;
    // In a stream the size byte follows the tag directly, so a tag with a further byte behind it,
    // such as the last one here, is a case both functions have to judge alike.
    for (const char* tag : {"VRTE", "vrtf", "grc", "xxxx", "grcn\x01"})
        EXPECT_EQ(IsChordRecord(tag),
                  GetObjectType(tag) == OT_VRTE || GetObjectType(tag) == OT_GRCN)
            << tag;
    EXPECT_FALSE(IsChordRecord(nullptr));
}

TEST(ObjectKinds, GroupIdsAreReadWhereEachFamilyKeepsThem)
{
    struct Row {
        int type;
        int idAt;
    };
    const Row rows[] = {
        {OT_TIEB, 16},      {OT_SLUR_END, 16}, {OT_DYNA, 16},     {OT_REPT, 16}, {OT_BEAM, 16},
        {OT_TUPL, 16},      {OT_ARPG, 16},     {OT_PEDD, 16},     {OT_CRES, 16}, {OT_ALL8_PART, 10},
        {OT_PEDD_PART, 10}, {OT_BEAM_PART, 8}, {OT_TUPL_PART, 8},
    };
    for (const Row& row : rows) {
        // 72 bytes hold the largest kind, so one buffer serves every row.
        std::uint8_t record[72] = {};
        StampObjectType(record, row.type);
        // The two bytes differ and the top bit is set, so a read of one byte, a wrong offset or a
        // sign-extended result would not compare equal to 0xBEEF.
        const std::uint16_t id = 0xBEEF;
        std::memcpy(record + row.idAt, &id, 2);
        EXPECT_EQ(GetObjectGroupId(record), 0xBEEF) << GetObjectTypeTag(row.type);
    }
    std::uint8_t stem[36] = {};
    StampObjectType(stem, OT_STEM);
    // Byte 16 is where many other kinds keep their id, so a lookup that ignored the type would
    // return 255 here.
    stem[16] = 0xFF;
    EXPECT_EQ(GetObjectGroupId(stem), 0) << "a stem carries no id";
}
