#include "midi/notation/measure_preparation.h"
#include "midi/notation/midi_to_vov_context.h"

#include <algorithm>

namespace
{

// The longest value code a length can take: a whole note divided 2^30 times
// is no tick at any resolution, so the search below always ends.
constexpr int kMaxValueShift = 30;

} // namespace

int NoteValue(const MidiToVovContext& ctx, CConvItem& item)
{
    const int length = item.GetLength();
    long long a = length;
    item.triplet = 0;
    if (ctx.tuplets && length > 0 && (ctx.wholeTicks / length) % 3 == 0) {
        item.triplet = 1;
        a = length + (length >> 1);
    }
    const long long tolerance = std::max(1, ctx.durationGrid >> 2);
    int count = 0;
    while (count < kMaxValueShift && ((a + tolerance) << count) < ctx.wholeTicks)
        ++count;
    item.valueCode = count + kWholeValueCode;
    item.dots = 0;
    const long long e = ctx.wholeTicks >> count;
    a -= e;
    if (a >= (e >> 1)) {
        a -= e >> 1;
        item.dots = 1;
        if (a >= (e >> 2)) {
            a -= e >> 2;
            item.dots = 2;
        }
    }
    const long long remainder = item.triplet ? (2 * a) / 3 : a;
    return remainder > 0 ? static_cast<int>(remainder) : 0;
}
