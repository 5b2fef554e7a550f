/*
 * Checks the message that carries file names to the first copy of the program, and the removal of
 * quotes around a name. A message is the mark OVH1, a count, then a length and the bytes for each
 * name. Decoding must tell a message that is still arriving from one that can never become valid.
 */
#include "app/instance_message.h"

#include <gtest/gtest.h>

TEST(HandOver, EveryNameArrivesWhole)
{
    // The second name is exactly as long as the limit allows; the malformed rows try one byte
    // more.
    const std::vector<std::string> files = {
        "/home/me/Sonata in C.vov",
        std::string(kHandOverMaxName, 'x'),
        "/tmp/Latin-1 \xe9t\xe9.vov", // not UTF-8: kept byte for byte
    };
    const std::string message = EncodeHandOver(files);
    std::vector<std::string> decoded;
    ASSERT_EQ(DecodeHandOver(message, decoded), HandOverStatus::Complete);
    EXPECT_EQ(decoded, files);

    // Every shorter beginning asks for more; nothing is decoded.
    for (std::size_t cut = 0; cut < message.size(); ++cut) {
        std::vector<std::string> partial;
        ASSERT_EQ(DecodeHandOver(std::string_view(message).substr(0, cut), partial),
                  HandOverStatus::Incomplete)
            << cut;
        ASSERT_TRUE(partial.empty());
    }
    // No files: the first copy only comes to the front.
    ASSERT_EQ(DecodeHandOver(EncodeHandOver({}), decoded), HandOverStatus::Complete);
    // decoded still held the three names from above, so this also shows that decoding replaces the
    // old contents.
    EXPECT_TRUE(decoded.empty());
}

TEST(HandOver, MalformedMessagesAreRefused)
{
    // Builds a 32-bit number with its lowest byte first: 1 becomes the bytes 1, 0, 0, 0.
    const auto number = [](std::uint32_t value) {
        return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
                           static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 24)};
    };
    struct Row {
        const char* name;
        std::string bytes;
    };
    // Several rows are also too short, yet must be refused at once and not reported as Incomplete:
    // a single wrong byte, or a count over the limit with no names after it. In the last row the
    // length 1 covers "a", which leaves "b" over.
    const Row rows[] = {
        {"wrong magic", "XVH1" + number(0)},
        {"wrong first byte", "X"},
        {"too many names", "OVH1" + number(kHandOverMaxFiles + 1)},
        {"a count that would wrap", "OVH1" + number(0xFFFFFFFF)},
        {"an empty name", "OVH1" + number(1) + number(0)},
        {"a name too long", "OVH1" + number(1) + number(kHandOverMaxName + 1) + "x"},
        {"bytes after the last name", "OVH1" + number(1) + number(1) + "ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> files;
        EXPECT_EQ(DecodeHandOver(row.bytes, files), HandOverStatus::Malformed);
        EXPECT_TRUE(files.empty());
    }
}

TEST(HandOver, OnePairOfQuotesIsDropped)
{
    struct Row {
        const char* name;
        const char* given;
        const char* opened;
    };
    // Each end loses at most one quote, independently of the other. With two quotes and nothing
    // between them, the first goes and the one left is kept as the name.
    const Row rows[] = {
        {"quoted", "\"/tmp/a b.vov\"", "/tmp/a b.vov"},
        {"spaces without quotes", "/tmp/a b.vov", "/tmp/a b.vov"},
        {"leading quote only", "\"/tmp/a.vov", "/tmp/a.vov"},
        {"trailing quote only", "/tmp/a.vov\"", "/tmp/a.vov"},
        {"a quote alone", "\"", ""},
        {"one character in quotes", "\"a\"", "a"},
        {"two quotes keep the second", "\"\"", "\""},
        {"inner quotes stay", "\"\"x\"\"", "\"x\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StripHandOverQuotes(row.given), row.opened);
    }
}
