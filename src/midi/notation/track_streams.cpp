#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/note_streams.h"
#include "midi/notation/voice_separation.h"

bool PrepareTrackStreams(CMidiTrack& track, std::uint32_t channelFilter, VoiceStreams& voices,
                         int& voiceCount)
{
    MidiToVovContext& ctx = MidiToVov();
    voiceCount = 0;
    ctx.rangeStart = SongMeasureStart(ctx, 0);
    ctx.rangeEnd = SongMeasureEnd(ctx, ctx.measureCount);
    CVoiceStream raw;
    ReadTrackNotes(track, channelFilter, raw);
    if (raw.IsEmpty())
        return false;
    CVoiceStream ordered;
    OrderChords(raw, ordered);
    QuantizeStream(ordered);
    if (ctx.singleVoice)
        CutChordsSingleVoice(ordered);
    else
        CutChordsForVoices(ordered, GetMaxVoices());
    CVoiceStream final;
    if (!ordered.IsEmpty())
        OrderChords(ordered, final);
    ctx.clef = ChooseClef(final);
    int highestVoice = -1;
    SeparateVoices(final, voices, highestVoice);
    const bool used = InsertBarMarkers(voices, highestVoice);
    voiceCount = highestVoice;
    return used;
}
