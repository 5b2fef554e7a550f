#include "midi/notation/voice_separation.h"

#include "midi/notation/midi_to_vov_context.h"

#include <cstdlib>

namespace
{

// Where the notes of a chord whose voices are all free divide when the song
// strikes keys again before releasing them: below the largest interval
// between neighbours (the first of equal ones); when all intervals are
// unisons, after the first ((n + 1) / 2) - 1 notes, at least one.
std::size_t UnisonSplit(const std::vector<CConvItem*>& notes)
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

// Gives one group of a chord to `stream`: copies of its notes, and the
// voice's busy range and key range.
void GiveGroup(const std::vector<CConvItem*>& group, CVoiceStream& stream)
{
    stream.busyFrom = group.front()->GetStart();
    stream.busyUntil = group.front()->GetEnd();
    stream.highestKey = 0;
    stream.lowestKey = 255;
    for (CConvItem* source : group) {
        auto copy = std::make_unique<CConvNote>(source->GetKey(), source->GetStart(),
                                                source->GetEnd(), stream.voiceIndex);
        copy->velocity = source->velocity;
        copy->channel = source->channel;
        copy->lyric = source->lyric;
        stream.busyUntil = stream.lastEnd = copy->end;
        stream.highestKey = std::max(stream.highestKey, source->GetKey());
        stream.lowestKey = std::min(stream.lowestKey, source->GetKey());
        source->voice = stream.voiceIndex;
        stream.Append(std::move(copy));
    }
}

} // namespace

void SeparateVoices(CVoiceStream& src, VoiceStreams& voices, int& highestVoice)
{
    const MidiToVovContext& ctx = MidiToVov();
    const int maxVoices = GetMaxVoices();
    for (std::size_t v = 0; v < voices.size(); ++v)
        voices[v].voiceIndex = static_cast<int>(v);
    std::vector<std::vector<CConvItem*>> groups;
    std::vector<CVoiceStream*> free;
    CConvItem* item = src.Head();
    while (item != nullptr) {
        const int tick = item->GetStart();
        groups.clear();
        for (; item != nullptr && item->GetStart() == tick; item = item->next) {
            if (!item->IsNote())
                continue;
            if (!groups.empty() && item->GetEnd() == groups.back().front()->GetEnd())
                groups.back().push_back(item);
            else if (static_cast<int>(groups.size()) < maxVoices)
                groups.push_back({item});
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
            const std::size_t split = UnisonSplit(groups[0]);
            groups.emplace_back(groups[0].begin() + static_cast<std::ptrdiff_t>(split),
                                groups[0].end());
            groups[0].resize(split);
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            GiveGroup(groups[g], *free[g]);
            highestVoice = std::max(highestVoice, free[g]->voiceIndex);
        }
    }
}
