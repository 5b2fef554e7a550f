// Clipboard data comes from any process. Thousands of seeded, cut and
// changed copies of serialised pedal and line groups are pasted and measured;
// each copy lies in a heap block of its own length, so that AddressSanitizer
// catches any read past it, and the stave must stay a well-formed stream.

#include "store/line_symbol_group.h"
#include "store/pedal_group.h"
#include "support/stave_stream_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int kRounds = 3000;
// A fresh stave after this many pastes, before the stave fills up.
constexpr int kPastesPerStave = 40;

// The serialised pedal lines and line symbols the mutations start from.
std::vector<std::vector<std::uint8_t>> seeds()
{
    PlacedStave s;
    std::vector<std::vector<std::uint8_t>> result;
    auto keep = [&result](const CSymbolGroup& group) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(group.Serialize(nullptr)));
        group.Serialize(data.data());
        result.push_back(std::move(data));
    };
    CPedalGroup pedal(&s.host, 0);
    const int start = pedal.Insert({500, 210, 800, 230}, 16);
    pedal.EditAt(600, 220);
    pedal.EditAt(700, 220);
    keep(CPedalGroup::CPedalGroupAt(&s.host, 0, start));
    for (const char* tag : {"cres", "acct", "all8"}) {
        CLineSymbolGroup line(&s.host, 0);
        const LRect rect{900, 210, 1100, 230};
        line.Insert(TagOfRecord(tag), 1, 2, &rect);
        keep(line);
    }
    return result;
}

// Every record of the stream lies whole within it, and it ends in its
// stave-end record.
bool wellFormed(PlacedStave& s)
{
    const StaveHeader* header = s.stave();
    const std::uint8_t* stream = GetObjectStream(s.score.context, 0);
    int at = 0;
    while (at < header->m_nLastObject) {
        const int size = stream[at + 4];
        if (size < 8 || at + size > header->m_nUsed || GetObjectType(stream + at) < 0)
            return false;
        at += size;
    }
    return at == header->m_nLastObject && HasTag(stream + at, "send");
}

} // namespace

TEST(GroupPasteFuzz, CutAndChangedDataIsReadOnlyWithinItsLength)
{
    const std::vector<std::vector<std::uint8_t>> starts = seeds();
    std::mt19937 random(20240611);
    auto below = [&random](std::size_t n) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    std::unique_ptr<PlacedStave> stave;
    for (int round = 0; round < kRounds; ++round) {
        if (round % kPastesPerStave == 0)
            stave = std::make_unique<PlacedStave>();
        std::vector<std::uint8_t> bytes = starts[below(starts.size())];
        switch (below(4)) {
        case 0: // cut short
            bytes.resize(below(bytes.size() + 1));
            break;
        case 1: // bytes changed
            for (std::size_t n = below(4) + 1; n > 0 && !bytes.empty(); --n)
                bytes[below(bytes.size())] = static_cast<std::uint8_t>(random());
            break;
        case 2: // the count changed
            if (bytes.size() > 19) {
                bytes[18] = static_cast<std::uint8_t>(random());
                bytes[19] = static_cast<std::uint8_t>(below(2) == 0 ? 0 : random());
            }
            break;
        default: // a size byte changed, then cut
            if (bytes.size() > 26)
                bytes[below(2) == 0 ? 4 : 26] = static_cast<std::uint8_t>(random());
            bytes.resize(below(bytes.size() + 1));
            break;
        }
        const std::size_t length = bytes.size();
        const auto data = std::make_unique<std::uint8_t[]>(length == 0 ? 1 : length);
        std::memcpy(data.get(), bytes.data(), length);

        CPedalGroup pedal(&stave->host, 0);
        const int measured = pedal.GetSerializedSize(data.get(), length);
        ASSERT_LE(measured, static_cast<int>(length)) << "round " << round;
        ASSERT_LE(pedal.Paste(data.get(), length), static_cast<int>(length)) << "round " << round;
        // Half of the pasted groups are taken away again, so that the
        // removal of what a paste made is tried too.
        if (below(2) == 0)
            pedal.Clear();
        CLineSymbolGroup line(&stave->host, 0);
        ASSERT_LE(line.Paste(data.get(), length), static_cast<int>(length)) << "round " << round;
        if (below(2) == 0)
            line.Clear();
        // Groups without elements only measure.
        CPedalGroup barePedal(&stave->host, 0);
        CLineSymbolGroup bareLine(&stave->host, 0);
        barePedal.Clear();
        bareLine.Clear();
        const int used = stave->stave()->m_nUsed;
        ASSERT_LE(barePedal.Paste(data.get(), length), static_cast<int>(length)) << "round " << round;
        ASSERT_LE(bareLine.Paste(data.get(), length), static_cast<int>(length)) << "round " << round;
        ASSERT_EQ(stave->stave()->m_nUsed, used) << "round " << round;
        ASSERT_TRUE(wellFormed(*stave)) << "round " << round;
    }
}
