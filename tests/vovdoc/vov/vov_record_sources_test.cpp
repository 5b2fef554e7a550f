// A record's body decoded from the bytes ahead of the file's position must
// be the one the file gives field by field, in every version, for every
// kind, wherever its bytes end: and where the bytes ahead leave it
// incomplete, the file must be what fails.

#include "store/vov_object.h"
#include "vovdoc/vov_field_sources.h"
#include "vovdoc/vov_format.h"
#include "vovdoc/vov_records.h"

#include <array>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using RecordBytes = std::array<std::uint8_t, 256>;

// What the file path made of a body: the record and the bytes taken, or the
// error it threw.
struct FromFile {
    RecordBytes record{};
    std::size_t taken = 0;
    std::optional<CVovFileException> error;
};

FromFile readFromFile(const Bytes& bytes, int type, int version, bool oldPedalPart)
{
    FromFile result;
    CVovFile file(bytes);
    CFileFields in(file);
    try {
        ReadObjectFields(in, result.record.data(), type, version, oldPedalPart);
        result.taken = file.GetPosition();
    } catch (const CVovFileException& e) {
        result.error = e;
    }
    return result;
}

// The body of a record of `type` as the writer puts it, its bytes filled
// from a pattern and its strings short enough for their fields.
Bytes writtenBody(int type)
{
    RecordBytes record{};
    for (std::size_t at = 8; at < record.size(); ++at)
        record[at] = static_cast<std::uint8_t>(type * 31 + static_cast<int>(at) * 7 + 1);
    if (type == OT_GUCH) {
        std::memcpy(record.data() + 18, "C7", 3);
        std::memcpy(record.data() + 22, "maj", 4);
        std::memcpy(record.data() + 28, "x32010", 7);
        record[38] = 0x63; // six fret words
    }
    CVovFile file;
    WriteObjectFields(file, record.data(), type);
    return file.Bytes();
}

std::vector<int> acceptedVersions()
{
    std::vector<int> versions;
    for (int v = 1; v <= kVovWriteVersion; ++v)
        if (IsAcceptedVovVersion(v))
            versions.push_back(v);
    return versions;
}

} // namespace

TEST(VovRecordSources, BytesAheadGiveTheRecordTheFileGives)
{
    struct Row {
        const char* name;
        std::function<Bytes(int type)> body;
    };
    const Row rows[] = {
        {"the writer's bytes", writtenBody},
        {"a byte pattern (string lengths out of range)",
         [](int type) {
             Bytes bytes(160);
             for (std::size_t i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<std::uint8_t>(type * 13 + static_cast<int>(i) * 37 + 11);
             return bytes;
         }},
        {"zeros (empty strings)", [](int) { return Bytes(160, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const int version : acceptedVersions()) {
            for (int type = 0; type < OT_COUNT; ++type) {
                // Pedal end parts of old files come under their former tag too.
                std::vector<bool> forms{false};
                if (type == OT_PEDD_PART && version < 275)
                    forms.push_back(true);
                for (const bool oldPedalPart : forms) {
                    const Bytes whole = row.body(type);
                    // Cut at every length up to one past the body, and whole.
                    const FromFile full = readFromFile(whole, type, version, oldPedalPart);
                    const std::size_t longest = full.error ? whole.size() : full.taken + 1;
                    for (std::size_t length = 0; length <= std::min(longest, whole.size());
                         ++length) {
                        SCOPED_TRACE("version " + std::to_string(version) + ", kind " +
                                     g_VovObjTypes[type].m_szTag + ", " + std::to_string(length) +
                                     " bytes");
                        const Bytes bytes(whole.begin(),
                                          whole.begin() + static_cast<std::ptrdiff_t>(length));
                        const FromFile file = readFromFile(bytes, type, version, oldPedalPart);
                        RecordBytes record{};
                        const std::size_t taken = ReadObjectFieldsAhead(
                            bytes, record.data(), type, version, oldPedalPart);
                        if (taken == kFieldsIncomplete) {
                            EXPECT_TRUE(file.error.has_value())
                                << "the bytes ahead gave up where the file reads on";
                            continue;
                        }
                        ASSERT_FALSE(file.error.has_value()) << file.error->Describe();
                        EXPECT_EQ(taken, file.taken);
                        EXPECT_EQ(record, file.record);
                    }
                }
            }
        }
    }
}
