#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/note_streams.h"

#include <algorithm>

namespace
{

// Sorts one tick's group highest key first, keeps what a score can show and
// appends it to `dst`; the rest is deleted with the group.
void AppendGroup(std::vector<std::unique_ptr<CConvItem>>& group, CVoiceStream& dst, int keep)
{
    std::stable_sort(group.begin(), group.end(),
                     [](const auto& a, const auto& b) { return a->GetKey() > b->GetKey(); });
    if (static_cast<int>(group.size()) > keep)
        group.resize(static_cast<std::size_t>(keep));
    for (auto& item : group)
        dst.Append(std::move(item));
    group.clear();
}

} // namespace

void OrderChords(const MidiToVovContext& ctx, CVoiceStream& src, CVoiceStream& dst)
{
    // A first pass drops the notes of length 0 (all but a last one).
    src.Rewind();
    while (!src.AtEnd())
        src.Next();
    if (!src.Rewind())
        return;
    const int keep = kMaxHeadsPerChord * ctx.maxVoices;
    std::vector<std::unique_ptr<CConvItem>> group;
    // What the tick of the group before kept: the last item forms a group
    // of its own even on that tick, and counts against it.
    int lastTick = -1;
    int keptOnTick = 0;
    auto append = [&](int tick) {
        const int room = tick == lastTick ? keep - keptOnTick : keep;
        const int kept = std::min(room, static_cast<int>(group.size()));
        AppendGroup(group, dst, room);
        keptOnTick = tick == lastTick ? keptOnTick + kept : kept;
        lastTick = tick;
    };
    // A group gathers the items from the cursor that share its tick, up to
    // the last item, which always forms a group of its own.
    while (src.HasNext()) {
        const int tick = src.Current()->GetStart();
        while (src.HasNext() && src.Current()->GetStart() == tick)
            group.push_back(src.Unlink());
        append(tick);
    }
    if (!src.AtEnd()) {
        const int tick = src.Current()->GetStart();
        group.push_back(src.Unlink());
        append(tick);
    }
}
