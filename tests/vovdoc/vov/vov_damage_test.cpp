// Damaged files: every malformed field found is kept here with the error it
// must give; truncations and seeded mutations must fail cleanly.

#include "platform/memory_block.h"
#include "store/page_format.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/vov_object.h"
#include "support/scripted_message_box.h"
#include "vov_test_support.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/vovdoc_strings.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// A small valid file: one stave with a clef, titled "Sonata", with a drum
// pattern "Rock1".
Bytes validFile()
{
    // The texts set below double as markers: the helpers that follow find fields by searching for
    // "Sonata", "Piano" and "Rock1". If another text held the same letters earlier in the file,
    // the rows would damage the wrong bytes.
    TestScore score;
    CScore object(score.header, score.context);
    std::strcpy(score.context->m_szTitle, "Sonata");
    score.context->m_StaffTypes.m_nCount = 1;
    score.context->m_StaffTypes.m_aTypes[0] = {5, 100, 0};
    score.context->m_Templates.m_awHeader[0] = 1;
    std::strcpy(score.context->m_Templates.m_aEntries[0].m_szName, "Piano");
    EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    // This clef is the record that the unknown-record rows rename to "zzzz", and its size is part
    // of the allocation that the out-of-memory test makes fail.
    AddPatternedRecord(score.context, 0, OT_CLEF, 1);
    ResetCursor(score.context, 0);
    CDrumPatternList drums;
    // The pattern begins at 2, which leaves room for a row to set its end to 1, before the
    // beginning.
    drums.AddFrom("Rock1", 2);
    return WriteToBytes(object, &drums);
}

// Gives the offset of the first match. The marker's closing zero is not part of the search,
// because record tags stand in the file without one.
std::size_t find(const Bytes& bytes, const char* marker)
{
    const auto at = std::search(bytes.begin(), bytes.end(), marker, marker + std::strlen(marker));
    EXPECT_NE(at, bytes.end()) << marker;
    return static_cast<std::size_t>(at - bytes.begin());
}

// Writes the low 16 bits high byte first, as the file keeps its words: 40000 is 0x9C40 and goes in
// as 9C 40. The length of the file does not change, so offsets found earlier stay true.
void put16(Bytes& bytes, std::size_t at, int value)
{
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

// The bytes are unsigned, so the result runs from 0 to 65535 and 9C 40 comes back as 40000, not as
// a negative number.
int get16(const Bytes& bytes, std::size_t at)
{
    return bytes[at] << 8 | bytes[at + 1];
}

// Field places, found from markers the sample file holds.
std::size_t partCount(const Bytes& b)
{
    // The title's length word lies right before its letters and the score-part count right before
    // that word, so the count is 4 bytes back.
    return find(b, "Sonata") - 4;
}
std::size_t titleLength(const Bytes& b)
{
    return find(b, "Sonata") - 2;
}
std::size_t staffTypeCount(const Bytes& b)
{
    // The number of text styles is the word at 6, after the 4-byte magic and the 2-byte version.
    // The styles start at 8 with 132 bytes each, so with 5 of them this count would lie at 8 + 5 *
    // 132 = 668.
    return 8 + static_cast<std::size_t>(get16(b, 6)) * 132;
}
std::size_t templateCount(const Bytes& b)
{
    // Skips the 2-byte staff-type count and its entries of 4 bytes. The sample has one entry, so
    // the template count lies 6 bytes further on. The staff-type count must still be undamaged
    // here, as it is read to find the place.
    return staffTypeCount(b) + 2 + 4 * static_cast<std::size_t>(get16(b, staffTypeCount(b)));
}
std::size_t templateNameLength(const Bytes& b)
{
    return find(b, "Piano") - 2;
}
std::size_t drumBegin(const Bytes& b)
{
    // A 4-byte begin, a 4-byte end and the 2-byte length of the name come before the name, so the
    // end is at this offset + 4.
    return find(b, "Rock1") - 10;
}
// The stave header words just before its first record.
std::size_t staveWord(const Bytes& b, int fromTextLength)
{
    // Word 0 ends where "sbeg" starts, so it lies 2 bytes before it, and word 4 lies 10 bytes
    // before it.
    return find(b, "sbeg") - 2 - 2 * static_cast<std::size_t>(fromTextLength);
}
// Counted backwards, so the file holds them as size, free, used, last object, text length. In a
// valid stave the size equals 44 + used + free + text length; rows that aim at another check have
// to keep this sum true.
constexpr int kTextLength = 0, kLast = 1, kUsed = 2, kFree = 3, kSize = 4;

} // namespace

// Each row damages its own copy of the valid file. Where one change would also upset an earlier
// check, the row adjusts the other words with it, so that the field it is named for is the one
// refused.
TEST(VovDamage, EachMalformedFieldGivesItsError)
{
    struct Row {
        const char* name;
        std::function<void(Bytes&)> damage;
        VovError result;
        int message;
        const char* check; // the field the detail names
    };
    // The title's field holds 48 bytes, so a length of 49 is the smallest that cannot fit.
    const Row rows[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, VovError::Truncated, IDS_VOV_UNEXPECTED_END, "magic"},
        {"score-part count 0", [](Bytes& b) { put16(b, partCount(b), 0); }, VovError::Corrupted,
         IDS_VOV_FILE_CORRUPTED, "score-part count"},
        {"33 score parts", [](Bytes& b) { put16(b, partCount(b), 33); }, VovError::Corrupted,
         IDS_VOV_FILE_CORRUPTED, "score-part count"},
        {"17 staff types", [](Bytes& b) { put16(b, staffTypeCount(b), 17); }, VovError::Corrupted,
         IDS_VOV_FILE_CORRUPTED, "staff-type count"},
        {"257 templates", [](Bytes& b) { put16(b, templateCount(b), 257); }, VovError::Corrupted,
         IDS_VOV_FILE_CORRUPTED, "template count"},
        {"title longer than its field", [](Bytes& b) { put16(b, titleLength(b), 49); },
         VovError::Corrupted, IDS_VOV_FILE_CORRUPTED, "title"},
        {"template name longer than its field",
         [](Bytes& b) { put16(b, templateNameLength(b), 27); }, VovError::Corrupted,
         IDS_VOV_FILE_CORRUPTED, "template name"},
        {"string without its end",
         [](Bytes& b) {
             // 48 bytes that fill the title's field without a zero.
             const std::size_t at = titleLength(b);
             // A length of 48 fits the field, so the length is accepted and the missing zero is
             // what remains to be refused.
             put16(b, at, 48);
             // The six letters start at + 2, so + 8 is the title's closing zero.
             b[at + 8] = 'x';
             // Six letters and the 'x' make 7 bytes, and 41 more make 48. They are inserted, not
             // written over what follows, so the fields after the title stay whole.
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(at) + 9, 41, 'x');
         },
         VovError::Corrupted, IDS_VOV_FILE_CORRUPTED, "title"},
        {"drum pattern ending before it begins",
         [](Bytes& b) {
             const std::size_t at = drumBegin(b);
             // The end is four bytes, high byte first; these make it 1 while the pattern still
             // begins at 2.
             b[at + 4] = 0;
             b[at + 5] = 0;
             b[at + 6] = 0;
             b[at + 7] = 1;
         },
         VovError::Corrupted, IDS_VOV_FILE_CORRUPTED, "drum pattern end"},
        {"stave smaller than a new block",
         [](Bytes& b) {
             put16(b, staveWord(b, kSize), 512);
             // Header 44, used bytes, free bytes and the 4-byte text table again add up to 512, so
             // the size is the one thing wrong.
             put16(b, staveWord(b, kFree), 512 - 44 - get16(b, staveWord(b, kUsed)) - 4);
         },
         VovError::Corrupted, IDS_VOV_FILE_CORRUPTED, "stave size"},
        {"stave parts that do not add up",
         [](Bytes& b) { put16(b, staveWord(b, kFree), get16(b, staveWord(b, kFree)) + 1); },
         VovError::Corrupted, IDS_VOV_FILE_CORRUPTED, "stave byte counts"},
        {"used bytes beyond the block", [](Bytes& b) { put16(b, staveWord(b, kUsed), 40000); },
         VovError::Corrupted, IDS_VOV_FILE_CORRUPTED, "stave byte counts"},
        {"last object beyond the used bytes",
         [](Bytes& b) { put16(b, staveWord(b, kLast), get16(b, staveWord(b, kUsed))); },
         VovError::Corrupted, IDS_VOV_FILE_CORRUPTED, "stave last object"},
        {"text table shorter than its terminator",
         [](Bytes& b) {
             put16(b, staveWord(b, kTextLength), 0);
             // The 4 bytes taken from the text table go to the free count. The sum still equals
             // the size, and the check of the table's own length is reached.
             put16(b, staveWord(b, kFree), get16(b, staveWord(b, kFree)) + 4);
         },
         VovError::Corrupted, IDS_VOV_FILE_CORRUPTED, "stave text-table length"},
        {"unknown record smaller than its header",
         [](Bytes& b) {
             // Looked up before the tag is overwritten, as "clef" cannot be found afterwards.
             const std::size_t at = find(b, "clef");
             std::memcpy(&b[at], "zzzz", 4);
             // Byte 4 of a record, right after its tag, is its size. A size of 4 would not even
             // cover the tag and this byte.
             b[at + 4] = 4;
         },
         VovError::Corrupted, IDS_VOV_FILE_CORRUPTED, "unknown record size"},
        {"unknown record larger than the stream",
         [](Bytes& b) {
             const std::size_t at = find(b, "clef");
             std::memcpy(&b[at], "zzzz", 4);
             // Stepping on by 200 bytes would leave the sample's short stream.
             b[at + 4] = 200;
         },
         VovError::Corrupted, IDS_VOV_FILE_CORRUPTED, "unknown record size"},
        {"stream without its end record",
         [](Bytes& b) { std::memcpy(&b[find(b, "send")], "sbeg", 4); }, VovError::Corrupted,
         IDS_VOV_FILE_CORRUPTED, "stave stream"},
        {"stave too full to grow",
         [](Bytes& b) {
             const int used = get16(b, staveWord(b, kUsed));
             put16(b, staveWord(b, kSize), 32768);
             put16(b, staveWord(b, kFree), 100);
             // The text table gets what is left: 44 + used + 100 + (32768 - 44 - used - 100) =
             // 32768. The counts add up, so the stave is reported as full and not as corrupted.
             put16(b, staveWord(b, kTextLength), 32768 - 44 - used - 100);
         },
         VovError::StaveFull, IDS_VOV_OLD_VERSION_PROBLEMS, "stave"},
        {"bytes after the last score part", [](Bytes& b) { b.push_back(0); }, VovError::Corrupted,
         IDS_VOV_FILE_CORRUPTED, "bytes after the last score part"},
        {"text styles past the end of the file", [](Bytes& b) { put16(b, 6, 0x7FFF); },
         VovError::Truncated, IDS_VOV_UNEXPECTED_END, "text styles"},
    };
    const Bytes valid = validFile();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes bytes = valid;
        row.damage(bytes);
        ScriptedMessageBox box;
        ReadTarget target;
        EXPECT_EQ(target.Read(bytes), row.result);
        // Stops the test when there is no entry to look at below. Exactly one also means that a
        // failure is not reported a second time on the way out.
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, row.message);
        const std::string& detail = box.Calls()[0].detail;
        // With position 0, rfind can match only at the start, so this asks whether the detail
        // begins with the field's name. The offset itself is left open here and checked by later
        // tests.
        EXPECT_EQ(detail.rfind(std::string(row.check) + " at offset ", 0), 0u) << detail;
    }
}

// The three page formats the sample file keeps (score, score part, page, in
// that order), found by their words 1 to 11 as the sample writes them.
std::vector<std::size_t> pageFormats(const Bytes& b)
{
    Bytes words;
    // Turned into the file's byte order and searched for as one run of 22 bytes. A chance match
    // elsewhere would show in the count of three below.
    for (const int word : {2, 0, 0, 300, 0, 2480, 3508, 150, 150, 150, 150}) {
        words.push_back(static_cast<std::uint8_t>(word >> 8));
        words.push_back(static_cast<std::uint8_t>(word));
    }
    std::vector<std::size_t> found;
    // Moving on by one byte after a match keeps the same format from being found again.
    for (auto at = b.begin();
         (at = std::search(at, b.end(), words.begin(), words.end())) != b.end(); ++at)
        found.push_back(static_cast<std::size_t>(at - b.begin()));
    EXPECT_EQ(found.size(), 3u);
    return found;
}
std::size_t pageFormat(const Bytes& b)
{
    // The page's own format is the last one. This works only while the formats still hold the
    // words searched for.
    return pageFormats(b).back();
}

// A refused file's message names the file, and the field where it begins in
// the file with the value found there: the magic at 0, the version at 4, a
// page's size where its format keeps it. A page of no size at any level
// (formats of zeros) is refused rather than opened as an empty page of
// 0 x 0.
TEST(VovDamage, TheMessageNamesTheFileAndWhereTheFieldBegins)
{
    struct Row {
        const char* name;
        std::function<void(Bytes&)> damage;
        int message;
        std::function<std::string(const Bytes&)> detail; // after "<path>: "
    };
    const Row rows[] = {
        {"a magic of another format", [](Bytes& b) { std::memcpy(b.data(), "RIFF", 4); },
         IDS_VOV_INCORRECT_FORMAT, [](const Bytes&) { return std::string{"magic at offset 0"}; }},
        {"a version never written", [](Bytes& b) { put16(b, 4, 999); }, IDS_VOV_INCORRECT_VERSION,
         [](const Bytes&) { return std::string{"version at offset 4: 999"}; }},
        {"page formats of zeros",
         [](Bytes& b) {
             // Cleared at every level, because a page without a size of its own takes its score
             // part's paper and would be accepted, as the next test shows.
             for (const std::size_t at : pageFormats(b))
                 std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at), 22, 0);
         },
         IDS_VOV_FILE_CORRUPTED,
         [](const Bytes& b) {
             // Five words (2, 0, 0, 300, 0) stand before the width of 2480, so it lies 10 bytes
             // into the run, and the height of 3508 lies at 12.
             return "page width at offset " + std::to_string(pageFormat(b) + 10) + ": 0";
         }},
        {"pages of no height",
         [](Bytes& b) {
             // The width keeps its 2480 and passes, so the height is the field named.
             for (const std::size_t at : pageFormats(b))
                 put16(b, at + 12, 0);
         },
         IDS_VOV_FILE_CORRUPTED,
         [](const Bytes& b) {
             return "page height at offset " + std::to_string(pageFormat(b) + 12) + ": 0";
         }},
    };
    const Bytes valid = validFile();
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes bytes = valid;
        // Must come before the damage: once the formats are overwritten, their offsets can no
        // longer be found.
        const std::string expected = row.detail(bytes);
        row.damage(bytes);
        const std::string path = folder.path + "/Damaged.vov";
        WriteFileBytes(path, bytes);
        ScriptedMessageBox box;
        CEMFDoc doc;
        // Opened as a document from a real file, where the rows of the first table read bytes in
        // memory. The detail is expected to start with the path here.
        EXPECT_FALSE(doc.OnOpenDocument(path));
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, row.message);
        EXPECT_EQ(box.Calls()[0].detail, path + ": " + expected);
    }
}

// A page whose own format has no size (as the writer keeps a format the
// page takes from above) is laid out on its score part's paper.
TEST(VovDamage, APageOfNoSizeOfItsOwnTakesItsScorePartsPaper)
{
    Bytes bytes = validFile();
    // Clears the 11 words of the page's format alone. The score part's format still says 2480 x
    // 3508, which is the size expected below.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(pageFormat(bytes)), 22, 0);
    ScriptedMessageBox box;
    ReadTarget target;
    ASSERT_EQ(target.Read(bytes), VovError::None);
    EXPECT_TRUE(box.Calls().empty());
    ScoreContext* context = target.doc.GetScore()->GetContext();
    ResetCursor(context, 0);
    ASSERT_NE(SelectScorePart(context, 0, 0), 0);
    ASSERT_NE(SelectPage(context, 0, 0), 0);
    const PageFormat* format = GetEffectivePageFormat(context, 0);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Width(), 2480);
    EXPECT_EQ(format->Height(), 3508);
    ResetCursor(context, 0);
}

TEST(VovDamage, AnUnknownRecordIsSkippedOnlyWhenTheUserSaysSo)
{
    Bytes bytes = validFile();
    // Only the tag changes. The size byte stays right, so the reader can tell where the unknown
    // record ends and step over it.
    std::memcpy(&bytes[find(bytes, "clef")], "zzzz", 4);
    struct Row {
        const char* name;
        platform::MsgAnswer answer;
        VovError result;
    };
    const Row rows[] = {
        {"Yes removes the record", platform::MsgAnswer::Yes, VovError::None},
        {"No fails the file", platform::MsgAnswer::No, VovError::RecordRefused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedMessageBox box;
        // Queued before the read, since the question is asked while the file is being read.
        box.Script(row.answer);
        ReadTarget target;
        EXPECT_EQ(target.Read(bytes), row.result);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, IDS_VOV_UNKNOWN_CHUNK_READ);
        EXPECT_EQ(box.Calls()[0].Text(), "Unknown chunk ('zzzz') or file is corrupted.\n"
                                         "Continue reading ...?");
        if (row.result == VovError::None) {
            ScoreContext* context = target.doc.GetScore()->GetContext();
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            SelectPage(context, 0, 0);
            SelectSystem(context, 0, 0);
            SelectStave(context, 0, 0);
            const StaveHeader* stave = GetStaveHeader(context, 0);
            // The clef is taken out of the block, not just ignored: the last record now starts at
            // 18 and ends at the used count, 36.
            EXPECT_EQ(stave->m_nUsed, 36);
            EXPECT_EQ(stave->m_nLastObject, 18);
        }
    }
}

TEST(VovDamage, EveryTruncationFailsCleanly)
{
    const Bytes valid = validFile();
    ScriptedMessageBox box;
    // Tries each length from 0 to one byte short of the whole; the whole file is valid and left
    // out. Any error counts, as a cut can fall into any field.
    for (std::size_t length = 0; length < valid.size(); ++length) {
        ReadTarget target;
        ASSERT_NE(
            target.Read(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length))),
            VovError::None)
            << "a file cut at " << length << " bytes was read";
    }
}

// Several thousand damaged copies of valid files, replayed from fixed seeds:
// whatever the reader accepts must write and read again.
TEST(VovDamage, SeededMutationsFailCleanly)
{
    SampleScore sample;
    const Bytes files[] = {validFile(), WriteToBytes(sample.score)};
    ScriptedMessageBox box;
    int accepted = 0;
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        // A new generator for each seed lets a failing seed be run by itself. The standard fixes
        // the numbers mt19937 gives, but not how uniform_int_distribution maps them, so another
        // standard library may make other edits from the same seed.
        std::mt19937 random(seed);
        // Odd seeds damage the sample score and even seeds the small file, 1500 each.
        Bytes bytes = files[seed % 2];
        // Gives 0 to n - 1. The distribution includes its upper bound, and for n = 0 the
        // subtraction would wrap round to the largest size_t, so that case is answered with 0.
        auto pick = [&](std::size_t n) {
            return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
        };
        const int edits = 1 + static_cast<int>(pick(4));
        // One to four edits, fewer when a cut at offset 0 has emptied the file and there is no
        // byte left to pick.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const std::size_t at = pick(bytes.size());
            switch (pick(6)) {
            case 0:
                bytes[at] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 1:
                bytes[at] = static_cast<std::uint8_t>(pick(256));
                break;
            case 2:
                // A word needs two bytes, so at the last byte this edit does nothing.
                if (at + 1 < bytes.size()) {
                    // Fixed values reach range checks more often than random ones would; 0x7FFF
                    // and 0x8000, for instance, lie on either side of the sign bit.
                    const int values[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 1024, 36};
                    put16(bytes, at, values[pick(7)]);
                }
                break;
            case 3:
                // Removes 1 to 8 bytes, fewer at the end of the file: with 10 bytes, at = 8 and a
                // pick of 7, min(10, 16) stops at 10 and two bytes go.
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(
                                                std::min(bytes.size(), at + 1 + pick(8))));
                break;
            case 4:
                // Puts in 1 to 8 copies of one byte, which shifts the fields behind them.
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 1 + pick(8),
                             static_cast<std::uint8_t>(pick(256)));
                break;
            default:
                bytes.resize(at);
                break;
            }
        }
        ReadTarget target;
        // A refusal is a good outcome here, whatever its error. Only accepted files go on to be
        // written and read again.
        if (target.Read(bytes) != VovError::None)
            continue;
        ++accepted;
        // The drum patterns belong to the document and not to the score, so they are handed to the
        // writer separately.
        const Bytes again = WriteToBytes(*target.doc.GetScore(), &target.doc.m_DrumTrack);
        ReadTarget second;
        EXPECT_EQ(second.Read(again), VovError::None) << "seed " << seed;
    }
    // Some mutations land in fields any value of which is valid.
    EXPECT_GT(accepted, 0);
}

// Memory that runs out while the score is built is reported as such, never
// as a damaged file.
TEST(VovDamage, RunningOutOfMemoryIsNotADamagedFile)
{
    // Written before the failure is set up, so the writer's own allocations are not affected.
    const Bytes valid = validFile();
    // The stave block, a clef read tight, is the only allocation of exactly
    // its size here.
    const std::size_t staveBytes =
        kMinStaveBlockSize + g_VovObjTypes[OT_CLEF].m_bSize + kTightStaveFree;
    platform::SetBlockAllocFailure(
        [staveBytes](std::size_t bytes) { return bytes == staveBytes; });
    ScriptedMessageBox box;
    ReadTarget target;
    const VovError result = target.Read(valid);
    // Taken off before the checks, since an assertion that leaves the test early would otherwise
    // keep the failure on for the tests that follow.
    platform::SetBlockAllocFailure({});
    EXPECT_EQ(result, VovError::OutOfMemory);
    ASSERT_FALSE(box.Calls().empty());
    // Looks at the last message, because the check above asks for at least one and not for exactly
    // one.
    EXPECT_EQ(box.Calls().back().textId, IDS_VOV_OUT_OF_MEMORY);
    EXPECT_EQ(box.Calls().back().detail.rfind("stave at offset ", 0), 0u)
        << box.Calls().back().detail;
}

// What is not a score file of a sane size is refused by name before anything
// is read, and the program goes on.
TEST(VovDamage, OnlyARegularFileOfASaneSizeIsOpened)
{
    TempFolder folder;
    const std::string dir = folder.path + "/folder.vov";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    const std::string fifo = folder.path + "/pipe.vov";
    // Opening a pipe to read normally waits for a writer, so a reader that did not look at the
    // kind of file first would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string empty = folder.path + "/empty.vov";
    WriteFileBytes(empty, {});
    const std::string huge = folder.path + "/huge.vov";
    WriteFileBytes(huge, {});
    // Makes the file one byte longer than the limit without having to write its contents.
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxScoreFileBytes + 1)), 0);
    struct Row {
        const char* name;
        std::string path;
        int message;
    };
    // The empty file is a regular one of an allowed size, so it passes these checks and fails
    // later, when the reader finds no bytes.
    const Row rows[] = {
        {"a folder", dir, IDS_VOV_NOT_A_FILE},
        {"a pipe without a writer", fifo, IDS_VOV_NOT_A_FILE},
        {"a device", "/dev/zero", IDS_VOV_NOT_A_FILE},
        {"a file past the limit", huge, IDS_VOV_FILE_TOO_LARGE},
        {"a missing file", folder.path + "/none.vov", IDS_VOV_CANNOT_READ},
        {"an empty file", empty, IDS_VOV_UNEXPECTED_END},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedMessageBox box;
        ReadTarget target;
        EXPECT_EQ(target.doc.GetScore()->ReadVov(row.path), 0);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, row.message);
        if (row.message != IDS_VOV_UNEXPECTED_END) {
            ASSERT_EQ(box.Calls()[0].args.size(), 1u);
            EXPECT_EQ(box.Calls()[0].args[0], row.path) << "the message names the file";
        }
    }
}

// A damaged record among whole ones (the sample's first stave holds one of
// every kind) is refused with the error, and at the place, the field that
// breaks gives: the guitar chord's first string, which the file keeps as a
// length and the bytes "C7" and a zero; a clef (after the stave's first
// record) whose tag no kind has, with a size below its header's, just after
// its 16-byte header.
TEST(VovDamage, ARecordDamagedAmongOthersIsRefusedWhereItBreaks)
{
    SampleScore sample;
    const Bytes valid = WriteToBytes(sample.score);
    // Taken from the undamaged bytes and captured by value, so the damage and the expected details
    // use the same places.
    const std::size_t text = find(valid, "C7");
    const std::size_t clef = find(valid, "clef");
    struct Row {
        const char* name;
        std::function<void(Bytes&)> damage;
        VovError result;
        std::string detail;
    };
    // The length word at text - 2 holds 3, for "C7" and its zero, and the field takes 4 bytes. A
    // length that is too long is refused at text, before the string's bytes; a missing zero is
    // refused at text + 4, after them.
    const Row rows[] = {
        {"a string longer than its field", [text](Bytes& b) { put16(b, text - 2, 5); },
         VovError::Corrupted, "record string at offset " + std::to_string(text) + ": 5"},
        {"a string that fills its field without its end",
         [text](Bytes& b) {
             put16(b, text - 2, 4);
             // The closing zero becomes 'x' and a 'y' is put in after it, so "C7xy" fills the 4
             // bytes.
             b[text + 2] = 'x';
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(text) + 3, 'y');
         },
         VovError::Corrupted, "record string at offset " + std::to_string(text + 4) + ": 4"},
        {"a file that ends inside the string", [text](Bytes& b) { b.resize(text + 1); },
         VovError::Truncated, "record string at offset " + std::to_string(text) + ": 3"},
        {"an unknown record smaller than its header",
         [clef](Bytes& b) {
             std::memcpy(&b[clef], "zzzz", 4);
             b[clef + 4] = 4;
         },
         VovError::Corrupted, "unknown record size at offset " + std::to_string(clef + 16) + ": 4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes bytes = valid;
        row.damage(bytes);
        ScriptedMessageBox box;
        ReadTarget target;
        EXPECT_EQ(target.Read(bytes), row.result);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].detail, row.detail);
    }
}
