/*
 * Gives notation items their ticks, length and key: a note read from the song takes its start and
 * end from its MIDI event at the first request and keeps them in its fields, while cut notes,
 * rests and bar markers get theirs from the constructor.
 */
#include "midi/notation/conv_items.h"

#include "midi/sequence/midi_event.h"

CConvNote::CConvNote()
{
    kind = kConvNote;
    velocity = kSplitVelocity;
}

CConvNote::CConvNote(int noteKey, int noteStart, int noteEnd, int noteVoice) : CConvNote()
{
    key = static_cast<std::uint8_t>(noteKey);
    start = noteStart;
    end = noteEnd;
    voice = noteVoice;
}

int CConvNote::GetStart()
{
    if (start == -1 && event != nullptr)
        start = event->GetAbsoluteTime();
    return start;
}

int CConvNote::GetEnd()
{
    // The sum is cached, so length must be set before the first call: a note-on at 480 with length
    // 240 gives 720.
    if (end == -1 && event != nullptr)
        end = event->GetAbsoluteTime() + length;
    return end;
}

int CConvNote::GetLength()
{
    // Unset ticks are -1, so they pass this test and the getters resolve them.
    if (start != 0 || end != 0)
        return GetEnd() - GetStart();
    return event != nullptr ? length : 0;
}

int CConvNote::GetPositiveLength()
{
    const int s = GetStart();
    const int e = GetEnd();
    return s < e ? e - s : 0;
}

int CConvNote::GetKey()
{
    if (key != 0 || event == nullptr)
        return key;
    return event->GetPitch();
}

CConvRest::CConvRest(int restStart, int restEnd, int restVoice, int restMeasure)
{
    kind = kConvRest;
    start = restStart;
    end = restEnd;
    voice = restVoice;
    measure = restMeasure;
}

int CConvRest::GetLength()
{
    length = end - start;
    return length;
}

CConvBar::CConvBar(int barStart, int barEnd, int barMeasure)
{
    kind = kConvBar;
    start = barStart;
    end = barEnd;
    measure = barMeasure;
}
