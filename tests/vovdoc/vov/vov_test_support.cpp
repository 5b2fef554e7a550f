/*
 * Builds score fixtures in memory and moves score files between memory and disk for tests. The
 * SampleScore constructor fills the score-wide tables, then drives one shared cursor, number 0,
 * through the staves, and AddPatternedRecord inserts at whatever stave that cursor has selected.
 * Records are therefore tracked by offset, since an insertion can move the stave block and leave
 * old pointers stale. WriteToBytes turns a finished score into file bytes, and the folder and file
 * helpers give tests somewhere on disk to keep them.
 */
#include "vov_test_support.h"

#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/vov_object.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Puts an entry "Hello" in style 2 into the stave's empty text table and
// returns its index.
int addTextEntry(StaveHeader* stave)
{
    auto* block = reinterpret_cast<std::uint8_t*>(stave);
    std::uint8_t* end = block + stave->m_nSize;
    // The returned index 4 is the position of 'H' within the entry, just past the four leading
    // zero bytes.
    const std::uint8_t entry[14] = {0, 0, 0, 0, 'H', 'e', 'l', 'l', 'o', 0, 10, 0, 2, 0};
    std::memcpy(end - sizeof entry, entry, sizeof entry);
    // The length is set, not added to, so the table must be empty on entry.
    stave->m_nTextTableLength = sizeof entry;
    // Free space drops by 10, not 14, because an empty table already accounts for four bytes.
    stave->m_nFree = static_cast<std::uint16_t>(stave->m_nFree - (sizeof entry - 4));
    return 4;
}

} // namespace

// Select a stave in the cursor first. The result is an offset, or -1 after a recorded test failure
// if no record could be made.
int AddPatternedRecord(ScoreContext* context, int cursor, int type, int seed)
{
    GoToObject(context, cursor, GetStaveHeader(context, cursor)->m_nLastObject);
    const int size = g_VovObjTypes[type].m_bSize;
    std::uint8_t* record = NewObject(context, cursor, size, type);
    EXPECT_NE(record, nullptr);
    if (record == nullptr)
        return -1;
    const int body = IsPartTag(g_VovObjTypes[type].m_szTag) ? 8 : 16;
    record[5] = 0x02;
    record[6] = static_cast<std::uint8_t>(seed);
    // The cast keeps the low byte: seed 10 at offset 8 gives 367, stored as 111.
    for (int at = 8; at < size; ++at)
        record[at] = static_cast<std::uint8_t>(seed * 31 + at * 7 + 1);
    (void)body;
    if (type == OT_GUCH) {
        // The copied lengths include the terminating zero, so pattern bytes do not run on into the
        // strings.
        std::memcpy(record + 18, "C7", 3);
        std::memcpy(record + 22, "maj", 4);
        std::memcpy(record + 28, "x32010", 7);
        record[38] = 0x63; // six fret words
    }
    // Masking keeps this byte within 0 to 3; seed 5 gives 1.
    if (type == OT_STEM)
        record[19] = static_cast<std::uint8_t>(seed & 3);
    if (type == OT_TEXT || type == OT_VRTE || type == OT_GRCN) {
        // Text-table indexes: none unless the caller sets one.
        record[type == OT_TEXT ? 16 : 22] = 0;
        record[type == OT_TEXT ? 17 : 23] = 0;
    }
    return GetObjectOffset(context, cursor);
}

SampleScore::SampleScore(ScoreShape shape, int recordsPerStave) : TestScore(shape)
{
    // The 't' is no hex digit, so it ends the first escape and each \xE9 stays a single byte.
    std::strcpy(context->m_szTitle, "Sonata \xE9t\xE9");
    std::strcpy(context->m_szSubtitle, "Opus 1");
    context->m_nTempo = 96;
    context->m_nBeatUnit = 4;
    context->m_nStartMeasure = 2;
    context->m_StaffTypes.m_nCount = 2;
    context->m_StaffTypes.m_aTypes[0] = {5, 100, 0};
    context->m_StaffTypes.m_aTypes[1] = {1, 80, 0};
    InstrumentTemplateTable& templates = context->m_Templates;
    templates.m_awHeader[0] = 2;
    templates.m_awHeader[1] = 9;
    for (int i = 0; i < 2; ++i) {
        InstrumentTemplate& t = templates.m_aEntries[i];
        t.m_nIndex = static_cast<std::uint16_t>(i);
        std::strcpy(t.m_szName, i == 0 ? "Piano" : "Violin");
        std::strcpy(t.m_szAbbrev, i == 0 ? "Pno." : "Vln.");
        t.m_nProgram = static_cast<std::int16_t>(i * 40);
        t.m_nTransposition = -2;
        t.m_dwColour = 0x00203040;
        t.m_bTemplate = static_cast<std::uint8_t>(i);
    }
    const HBLOCK data = platform::BlockAlloc(5);
    auto* bytes = static_cast<std::uint8_t*>(platform::BlockLock(data));
    for (int i = 0; i < 5; ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    // The block stays locked because the context keeps the raw pointer beside the handle.
    context->m_hControllerData = data;
    context->m_pControllerData = bytes;
    context->m_nControllerLength = 5;
    context->m_Midi.m_abPortBytes[3] = 80;

    EXPECT_TRUE(SelectStave(0, 0, 0, 0, 0));
    // The text entry goes in first so its index is ready when the OT_TEXT record is made.
    const int textIndex = addTextEntry(GetStaveHeader(context, 0));
    for (int type = 0; type < OT_COUNT; ++type) {
        if (type == OT_SBEG || type == OT_SEND)
            continue;
        // The type doubles as the seed, so patterns differ between kinds: at offset 8, type 1
        // starts with 88 and type 2 with 119.
        const int offset = AddPatternedRecord(context, 0, type, type);
        if (type == OT_TEXT) {
            // Inserting may have moved the block.
            auto* block = reinterpret_cast<std::uint8_t*>(GetStaveHeader(context, 0));
            std::uint8_t* record = StaveStreamOf(block) + offset;
            // Only the low byte needs setting, as AddPatternedRecord has already zeroed byte 17.
            record[16] = static_cast<std::uint8_t>(textIndex);
        }
    }
    ResetCursor(context, 0);
    // Parts as a load leaves them: the file does not keep their flag bits.
    for (int p = 0; p < shape.scoreParts; ++p) {
        SelectScorePart(context, 0, p);
        GetScoreCursor(context, 0)->m_pScorePart->m_bFlags3 = 0x04;
        ResetCursor(context, 0);
    }
    // Further staves carry a run of ordinary records.
    for (int p = 0; p < shape.scoreParts; ++p)
        for (int g = 0; g < shape.pages; ++g)
            for (int s = 0; s < shape.systems; ++s)
                for (int t = 0; t < shape.staves; ++t) {
                    // The sum is zero only for the very first stave, which already has its
                    // records.
                    if (p + g + s + t == 0 || recordsPerStave == 0)
                        continue;
                    EXPECT_TRUE(SelectStave(0, p, g, s, t));
                    // The kinds repeat after six while the seed keeps rising: record 6 is OT_CLEF
                    // again, but with seed 6.
                    const int kinds[] = {OT_CLEF, OT_VRTE, OT_STEM, OT_NOTE, OT_BARL, OT_DYNS};
                    for (int r = 0; r < recordsPerStave; ++r)
                        AddPatternedRecord(context, 0, kinds[r % 6], r);
                    ResetCursor(context, 0);
                }
}

std::vector<std::uint8_t> WriteToBytes(CScore& score, const CDrumPatternList* drums)
{
    CVovFile file;
    // A failed expectation does not stop the function, so the bytes are returned either way.
    EXPECT_EQ(WriteVovFile(score, file, drums), VovError::None);
    return file.Bytes();
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vovtestXXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable string; on failure the path is left
    // empty.
    path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

TempFolder::~TempFolder()
{
    // Passing an error code keeps remove_all from throwing a filesystem error out of the
    // destructor.
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Opening this way truncates an existing file, and the stream closes on return.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
