#include "midi/notation/voice_separation.h"

#include "midi/notation/midi_to_vov_context.h"

#include <cstdlib>

namespace
{

// Where the notes of a chord whose voices are all free divide when the song
// strikes keys again before releasing them: below the largest interval
// between neighbours (the first of equal ones); when all intervals are
// unisons, after the first ((n + 1) / 2) - 1 notes, at least one.
std::size_t UnisonSplit(const std::vector<std::unique_ptr<CConvItem>>& notes)
{
    int widest = 0;
    std::size_t split = 0;
    for (std::size_t i = 1; i < notes.size(); ++i) {
        const int interval = std::abs(notes[i - 1]->GetKey() - notes[i]->GetKey());
        if (interval > widest) {
            widest = interval;
            split = i;
        }
    }
    if (widest > 0)
        return split;
    const std::size_t half = (notes.size() + 1) / 2;
    return half > 1 ? half - 1 : 1;
}

// Gives one group of a chord to `stream`, with the voice's busy range and
// key range. The notes move over as the voice's own (the source stream
// is emptied as the chords are taken, so nothing refers to them there).
void GiveGroup(std::vector<std::unique_ptr<CConvItem>>& group, CVoiceStream& stream)
{
    stream.busyFrom = group.front()->GetStart();
    stream.busyUntil = group.front()->GetEnd();
    stream.highestKey = 0;
    stream.lowestKey = 255;
    for (auto& note : group) {
        note->voice = stream.voiceIndex;
        note->triplet = 0;
        note->tieFlags = 0;
        stream.busyUntil = stream.lastEnd = note->GetEnd();
        stream.highestKey = std::max(stream.highestKey, note->GetKey());
        stream.lowestKey = std::min(stream.lowestKey, note->GetKey());
        stream.Append(std::move(note));
    }
}

} // namespace

void SeparateVoices(const MidiToVovContext& ctx, CVoiceStream& src, VoiceStreams& voices,
                    int& highestVoice)
{
    const int maxVoices = ctx.maxVoices;
    for (std::size_t v = 0; v < voices.size(); ++v)
        voices[v].voiceIndex = static_cast<int>(v);
    using Group = std::vector<std::unique_ptr<CConvItem>>;
    std::vector<Group> groups;
    std::vector<CVoiceStream*> free;
    while (!src.IsEmpty()) {
        const int tick = src.Head()->GetStart();
        groups.clear();
        while (!src.IsEmpty() && src.Head()->GetStart() == tick) {
            std::unique_ptr<CConvItem> item = src.TakeAfter(nullptr);
            if (!item->IsNote())
                continue;
            if (!groups.empty() && item->GetEnd() == groups.back().front()->GetEnd())
                groups.back().push_back(std::move(item));
            else if (static_cast<int>(groups.size()) < maxVoices)
                groups.emplace_back().push_back(std::move(item));
        }
        free.clear();
        for (int v = 0; v < maxVoices; ++v) {
            if (voices[static_cast<std::size_t>(v)].busyUntil <= tick)
                free.push_back(&voices[static_cast<std::size_t>(v)]);
        }
        if (groups.empty() || free.size() < groups.size())
            continue;
        if (ctx.splitUnisons && !ctx.singleVoice && static_cast<int>(free.size()) == maxVoices &&
            groups.size() == 1 && groups[0].size() >= 2 && free.size() >= 2) {
            const auto split = static_cast<std::ptrdiff_t>(UnisonSplit(groups[0]));
            Group lower(std::make_move_iterator(groups[0].begin() + split),
                        std::make_move_iterator(groups[0].end()));
            groups[0].erase(groups[0].begin() + split, groups[0].end());
            groups.push_back(std::move(lower));
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            GiveGroup(groups[g], *free[g]);
            highestVoice = std::max(highestVoice, free[g]->voiceIndex);
        }
    }
}
