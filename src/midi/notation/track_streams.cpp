/*
 * Carries one track's notes through a chain of streams, from raw reading through ordering,
 * quantizing and chord cutting to separate voices with bar markers.
 */
#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/note_streams.h"
#include "midi/notation/voice_separation.h"

bool PrepareTrackStreams(MidiToVovContext& ctx, CMidiTrack& track, std::uint32_t channelFilter,
                         VoiceStreams& voices, int& voiceCount)
{
    voiceCount = 0;
    ctx.rangeStart = SongMeasureStart(ctx, 0);
    ctx.rangeEnd = SongMeasureEnd(ctx, ctx.measureCount);
    CVoiceStream raw;
    ReadTrackNotes(ctx, track, channelFilter, raw);
    if (raw.IsEmpty())
        return false;
    CVoiceStream ordered;
    OrderChords(ctx, raw, ordered);
    QuantizeStream(ctx, ordered);
    if (ctx.singleVoice)
        CutChordsSingleVoice(ordered);
    else
        CutChordsForVoices(ordered, ctx.maxVoices);
    CVoiceStream final;
    if (!ordered.IsEmpty())
        OrderChords(ctx, ordered, final);
    ctx.clef = ChooseClef(final);
    int highestVoice = -1;
    SeparateVoices(ctx, final, voices, highestVoice);
    const bool used = InsertBarMarkers(ctx, voices, highestVoice);
    // `highestVoice` changes meaning on the way: a voice index after SeparateVoices, a number of
    // voices after InsertBarMarkers, so index 1 becomes 2.
    voiceCount = highestVoice;
    return used;
}
