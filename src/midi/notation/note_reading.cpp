/*
 * Reads a track's event list once, front to back, and turns each usable note-on and note-off pair
 * into a CConvNote appended to the raw stream. An event passes the end-of-track test, the channel
 * filter and the pairing checks before a note is made. A lyric right behind the note-on is then
 * split into verses, and LyricFlag gives each syllable its flag byte.
 */
#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/note_streams.h"
#include "midi/sequence/event_list.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/midi_track.h"
#include "midi/sequence/note_event.h"
#include "platform/vov_document_block.h"

namespace
{

// A lyric holds at most this many verses.
constexpr int kLyricVerses = 4;

// The verses of a lyric event, 4 down to 1, as syllables of the note.
void AddLyric(const CMetaEvent& lyric, std::vector<LyricSyllable>& syllables, bool alignLeft)
{
    for (int verse = kLyricVerses; verse >= 1; --verse) {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        // A return value other than the verse asked for means there is no such syllable to add.
        if (lyric.Syllable(verse, start, length) != verse)
            continue;
        LyricSyllable syllable;
        syllable.text.reserve(length);
        for (std::uint32_t i = 0; i < length; ++i)
            syllable.text.push_back(static_cast<char>(lyric.GetByte(start + i)));
        // Must run before the move below, as it may also strip the text's last blank.
        syllable.flag = LyricFlag(syllable.text, alignLeft);
        syllables.push_back(std::move(syllable));
    }
}

} // namespace

std::uint8_t LyricFlag(std::string& text, bool alignLeft)
{
    const std::uint8_t base = alignLeft ? kLyricBaseLeft : kLyricBase;
    // Testing for empty text first also keeps back() below from being called on an empty string.
    if (text.empty() || text == "_")
        return base | kLyricExtender;
    if (text.back() == ' ') {
        text.pop_back();
        return base;
    }
    // Without a closing blank the word goes on: "la" gives 14, while "la " becomes "la" with 13.
    return static_cast<std::uint8_t>(base + 1);
}

bool TakesChannel(std::uint32_t channelFilter, int channel)
{
    // Tested first, so this flag wins if both are set.
    if ((channelFilter & kAllButDrums) != 0)
        return channel != kDrumChannel;
    if ((channelFilter & kAllChannels) != 0)
        return true;
    return static_cast<std::uint32_t>(channel) == channelFilter;
}

void ReadTrackNotes(MidiToVovContext& ctx, CMidiTrack& track, std::uint32_t channelFilter,
                    CVoiceStream& raw)
{
    const bool alignLeft = (g_VovDocBlock.OptionWord2() & kDocOpt2LyricsLeft) != 0;
    const CEventList& list = track.GetEvents();
    ctx.firstEvent = static_cast<CMidiEvent*>(list.GetHeadItem());
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        ctx.currentEvent = event;
        // Comes before the channel filter, so no filter can skip the end of the track.
        if (event->IsEndOfTrack())
            break;
        if (!TakesChannel(channelFilter, event->GetChannel()))
            continue;
        const CNoteEvent* on = AsNoteEvent(event);
        if (on == nullptr || !on->IsNoteOn())
            continue;
        const CNoteEvent* off = on->GetPartnerIn(track);
        // The pairing must hold both ways: the note-off has to point back to this very note-on.
        if (off == nullptr || !off->IsNoteOff() || off->PartnerHandle() != on->GetHandle(0))
            continue;
        const int start = event->GetAbsoluteTime();
        const int end = off->GetAbsoluteTime();
        if (start >= end)
            continue;
        auto note = std::make_unique<CConvNote>();
        note->start = start;
        note->end = end;
        note->length = end - start;
        note->key = static_cast<std::uint8_t>(event->GetPitch());
        note->velocity = static_cast<std::uint8_t>(event->GetVelocity());
        note->channel = static_cast<std::uint8_t>(event->GetChannel());
        note->voice = -1;
        note->event = event;
        // Step has already moved h on, so this looks at the event after the note-on. In a chord
        // followed by a lyric, only the note struck last before it gets the syllables. The lyric's
        // own channel is not tested.
        const CMetaEvent* lyric = AsMetaEvent(static_cast<CMidiEvent*>(list.GetAt(h)));
        if (lyric != nullptr && lyric->GetType() == kMetaLyric &&
            lyric->GetAbsoluteTime() == start) {
            note->lyric = std::make_unique<std::vector<LyricSyllable>>();
            AddLyric(*lyric, *note->lyric, alignLeft);
        }
        raw.Append(std::move(note));
    }
}
