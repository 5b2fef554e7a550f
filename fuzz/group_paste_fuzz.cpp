// Clipboard data of symbol groups comes from any process. Arbitrary bytes are
// measured and pasted as a pedal line and as a line symbol into a stave of
// their own, by groups with elements and by bare ones, and half of what a
// paste made is removed again; nothing may be read past the data, and the
// stave must stay a whole stream that ends in its stave-end record.

#include "fuzz_support.h"
#include "one_stave_score.h"
#include "store/line_symbol_group.h"
#include "store/pedal_group.h"
#include "store/score_access.h"
#include "store/vov_object.h"

#include <cstdlib>

namespace
{

bool wellFormed(COneStaveScore& score)
{
    const StaveHeader* header = GetStaveHeader(score.GetContext(), 0);
    const std::uint8_t* stream = GetObjectStream(score.GetContext(), 0);
    int at = 0;
    while (at < header->m_nLastObject) {
        const int size = stream[at + 4];
        if (size < 8 || at + size > header->m_nUsed || GetObjectType(stream + at) < 0)
            return false;
        at += size;
    }
    return at == header->m_nLastObject && HasTag(stream + at, "send");
}

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// A paste or a measure consumes no more than the data holds.
void requireWithin(int consumed, std::size_t size)
{
    require(consumed <= 0 || static_cast<std::size_t>(consumed) <= size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    COneStaveScore score;
    CPedalGroup pedal(&score, 0);
    requireWithin(pedal.GetSerializedSize(data, size), size);
    requireWithin(pedal.Paste(data, size), size);
    // The low bit of the first byte keeps the pasted pedal or removes it.
    if (size > 0 && (data[0] & 1) != 0)
        pedal.Clear();
    CLineSymbolGroup line(&score, 0);
    requireWithin(line.Paste(data, size), size);
    if (size > 0 && (data[0] & 2) != 0)
        line.Clear();
    CPedalGroup barePedal(&score, 0);
    CLineSymbolGroup bareLine(&score, 0);
    barePedal.Clear();
    bareLine.Clear();
    requireWithin(barePedal.Paste(data, size), size);
    requireWithin(bareLine.Paste(data, size), size);
    require(wellFormed(score));
    return 0;
}
