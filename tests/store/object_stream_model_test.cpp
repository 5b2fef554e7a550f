// Long random sequences of inserts, deletes and growth on one stave, checked
// after every step against a plain vector of records, the block's bookkeeping
// invariant, and a second cursor that must stay on the record it watches.

#include "store/object_stream.h"
#include "store/score_access.h"
#include "support/score_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

using Record = std::vector<std::uint8_t>;

// The reference for the stave under test: whole records in stream order, with the stave begin
// first and the stave end last. Offsets are summed from the record sizes on each call, so nothing
// here can drift along with the header fields it is compared to.
class StaveModel
{
public:
    explicit StaveModel(const std::uint8_t* stream)
    {
        // Both edge records are 18 bytes long, and a fresh stave holds nothing else.
        m_records.emplace_back(stream, stream + 18);      // "sbeg"
        m_records.emplace_back(stream + 18, stream + 36); // "send"
    }

    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> bytes;
        for (const Record& r : m_records)
            bytes.insert(bytes.end(), r.begin(), r.end());
        return bytes;
    }
    int OffsetOf(std::size_t index) const
    {
        int offset = 0;
        for (std::size_t i = 0; i < index; ++i)
            offset += static_cast<int>(m_records[i].size());
        return offset;
    }
    std::size_t Count() const { return m_records.size(); }
    std::vector<Record>& Records() { return m_records; }

private:
    std::vector<Record> m_records;
};

// Every record gets a serial number in its anchor word, so a cursor's record
// can be recognised after the bytes around it moved.
std::uint16_t serialOf(const std::uint8_t* record)
{
    std::uint16_t serial;
    std::memcpy(&serial, record + 6, 2);
    return serial;
}

void checkInvariants(ScoreContext* context, const StaveModel& model)
{
    const StaveHeader* header = GetStaveHeader(context, 0);
    // The four parts fill the block exactly. A fresh stave has 44 + 36 + 940 + 4 = 1024.
    ASSERT_EQ(header->m_nSize,
              kStaveHeaderSize + header->m_nUsed + header->m_nFree + header->m_nTextTableLength);
    ASSERT_EQ(platform::BlockSize(context->m_aCursors[0].m_ahBlock[CD_STAVE]), header->m_nSize);
    const std::vector<std::uint8_t> expected = model.Bytes();
    ASSERT_EQ(header->m_nUsed, expected.size());
    // The end record is 18 bytes long and stays last, so its offset follows from the used size.
    ASSERT_EQ(header->m_nLastObject, header->m_nUsed - 18);
    const std::uint8_t* stream = GetObjectStream(context, 0);
    ASSERT_TRUE(HasTag(stream + header->m_nLastObject, "send"));
    ASSERT_EQ(std::memcmp(stream, expected.data(), expected.size()), 0);
    // The block is looked up again through the cursor because growth may have moved it.
    const std::uint8_t* table = context->m_aCursors[0].m_pStave + header->m_nSize - 4;
    ASSERT_EQ(std::memcmp(table, "TXT!", 4), 0) << "the text table travels with the block end";
}

void runSequence(unsigned seed, int steps)
{
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // The sequence depends on the seed alone, so the seed and step in a failure message are enough
    // to replay it.
    std::mt19937 random(seed);
    auto pick = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };

    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 0));
    // Marks the four bytes of text table at the end of the 1024-byte block, which every growth has
    // to carry along.
    std::memcpy(score.context->m_aCursors[0].m_pStave + 1020, "TXT!", 4);
    StaveModel model(GetObjectStream(score.context, 0));
    std::uint16_t nextSerial = 1;
    std::uint16_t watched = 0; // serial of cursor 1's record, 0 = sbeg

    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const int action = pick(0, 9);
        if (action < 5) { // insert a record of a random kind before a random record
            // Index 0 is left out because nothing may open in front of the stave begin. The last
            // index puts the record directly before the stave end.
            const std::size_t index = static_cast<std::size_t>(pick(1, int(model.Count()) - 1));
            const int type = pick(0, OT_COUNT - 1);
            const int size = g_VovObjTypes[type].m_bSize;
            GoToObject(score.context, 0, model.OffsetOf(index));
            std::uint8_t* record = NewObject(score.context, 0, size, type);
            // Growth adds the same amount to size and free, so this figure is the same whether or
            // not a refused call grew the block first.
            const int capacityLeft = kMaxStaveSize - GetStaveHeader(score.context, 0)->m_nSize +
                                     GetStaveHeader(score.context, 0)->m_nFree;
            if (record == nullptr) {
                ASSERT_LT(capacityLeft, size + kStaveMinFree) << "refused while it would fit";
                continue;
            }
            // The tag, the size byte and byte 5 stay as NewObject wrote them; the rest is random,
            // so a shifted or lost byte shows in the comparison.
            for (int i = 8; i < size; ++i)
                record[i] = static_cast<std::uint8_t>(pick(0, 255));
            std::memcpy(record + 6, &nextSerial, 2);
            ++nextSerial;
            model.Records().insert(model.Records().begin() + static_cast<long>(index),
                                   Record(record, record + size));
        } else if (action < 8 && model.Count() > 2) { // delete a random record
            // Picks between the two edge records. With only those two left, actions 5 to 7 fall
            // through to the last branch instead.
            const std::size_t index = static_cast<std::size_t>(pick(1, int(model.Count()) - 2));
            const int size = static_cast<int>(model.Records()[index].size());
            GoToObject(score.context, 0, model.OffsetOf(index));
            ASSERT_NE(DeleteObjectSpace(score.context, 0, size), nullptr);
            // The next record slides to the deleted one's offset, so a cursor standing there now
            // watches that one. This must be read before the erase.
            if (serialOf(model.Records()[index].data()) == watched)
                watched = serialOf(model.Records()[index + 1].data()); // moves on to the next
            model.Records().erase(model.Records().begin() + static_cast<long>(index));
        } else if (action == 8) { // a deletion that must be refused
            const std::size_t index = static_cast<std::size_t>(pick(0, int(model.Count()) - 1));
            GoToObject(score.context, 0, model.OffsetOf(index));
            // The distance to the stave end plus one byte. For an 18-byte record directly before
            // it that is 19.
            const int tooMuch = model.OffsetOf(model.Count() - 1) - model.OffsetOf(index) + 1;
            ASSERT_EQ(DeleteObjectSpace(score.context, 0, index == 0 ? 1 : tooMuch), nullptr);
        } else { // grow, or move the watching cursor
            if (pick(0, 1) == 0) {
                const int before = GetStaveHeader(score.context, 0)->m_nSize;
                const int after = GrowStave(score.context, 0);
                // GrowStave returns the new block size, or 0 when one more step would exceed the
                // maximum.
                ASSERT_EQ(after,
                          before + kStaveGrowth <= kMaxStaveSize ? before + kStaveGrowth : 0);
            } else {
                const std::size_t index = static_cast<std::size_t>(pick(0, int(model.Count()) - 1));
                GoToObject(score.context, 1, model.OffsetOf(index));
                watched = serialOf(model.Records()[index].data());
            }
        }
        checkInvariants(score.context, model);
        ASSERT_EQ(serialOf(GetCurrentObject(score.context, 1)), watched)
            << "the watching cursor left its record";
        // A failed ASSERT inside checkInvariants returns only from that helper, so the sequence
        // has to be stopped here.
        if (testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace

TEST(ObjectStreamModel, RandomEditsAgreeWithAPlainVector)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        runSequence(seed, 600);
        if (testing::Test::HasFatalFailure())
            return;
    }
}
