/*
 * Renders voice streams as text by following each stream's items from its head along their `next`
 * links.
 */
#include "midi/notation/stream_dump.h"

#include <cstdio>

std::string DumpItem(CConvItem& item)
{
    char line[256];
    if (item.IsBar()) {
        std::snprintf(line, sizeof line, "bar m%d %d-%d", item.measure, item.GetStart(),
                      item.GetEnd());
        return line;
    }
    // Whatever is neither a bar nor a note prints as "rest", and the tie flag is reduced to 0 or
    // 1.
    std::snprintf(
        line, sizeof line, "%s m%d %d-%d key%d val%d dots%d trip%d tie%d flags%d beam%d/%d vel%d",
        item.IsNote() ? "note" : "rest", item.measure, item.GetStart(), item.GetEnd(),
        item.GetKey(), item.valueCode, item.dots, item.triplet, item.tieFlags & kTieToNext ? 1 : 0,
        item.noteFlags, item.beamLeft, item.beamRight, item.velocity);
    // Lyrics are added to a string, so their length is not bound by the fixed buffer.
    std::string text = line;
    if (item.lyric != nullptr) {
        for (const LyricSyllable& syllable : *item.lyric)
            text += " \"" + syllable.text + "\"/" + std::to_string(syllable.flag);
    }
    return text;
}

std::vector<std::string> DumpVoiceStreams(VoiceStreams& voices, int count)
{
    std::vector<std::string> lines;
    // A `count` beyond the number of streams is cut to it.
    for (int v = 0; v < count && v < static_cast<int>(voices.size()); ++v) {
        for (CConvItem* item = voices[static_cast<std::size_t>(v)].Head(); item != nullptr;
             item = item->next)
            lines.push_back(std::to_string(v) + ": " + DumpItem(*item));
    }
    return lines;
}
