#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/note_streams.h"

#include <cstdlib>

namespace
{

// Keys the mean is measured against: the middle of the treble staff's
// range (B-flat 4) and of the bass staff's (D3).
constexpr int kTrebleCentreKey = 70;
constexpr int kBassCentreKey = 50;

} // namespace

int ChooseClef(CVoiceStream& stream)
{
    if (stream.IsEmpty())
        return kClefNone;
    long long sum = 0;
    long long count = 0;
    for (CConvItem* item = stream.Head(); item != nullptr; item = item->next) {
        if (!item->IsNote())
            continue;
        sum += item->GetKey();
        ++count;
    }
    if (count == 0)
        return kClefTreble;
    const long long mean = sum / count;
    return std::llabs(mean - kTrebleCentreKey) < std::llabs(mean - kBassCentreKey) ? kClefTreble
                                                                                   : kClefBass;
}
