#!/usr/bin/env python3
"""Writes the songs of the playback tests with mido into the folder given:

long.mid   3,000 quarter notes on channel 1 (6,000 records: more than a
           ring holds), 96 ticks a quarter, 120 a minute.
lyrics.mid a 4/4 measure with a lyric and a note at its start and a note
           at its middle, and a note in the measure after it.
sound.mid  woodblock (program 115, channel 1) and drum key 37 (channel 10)
           by turns, one note every 300 ms: eight at 100 a minute (48 ticks
           apart), then the tempo changes to 150 a minute (72 ticks apart)
           for eight more; controller 7 = 0 on both channels comes before a
           last, silent woodblock note.
"""
import os
import sys

import mido

TICKS = 96


def write(folder, name, tracks):
    song = mido.MidiFile(type=0, ticks_per_beat=TICKS)
    for events in tracks:
        track = mido.MidiTrack()
        last = 0
        for time, message in sorted(events, key=lambda pair: pair[0]):
            track.append(message.copy(time=time - last))
            last = time
        track.append(mido.MetaMessage("end_of_track", time=0))
        song.tracks.append(track)
    song.save(os.path.join(folder, name))


def long_song():
    events = [(0, mido.MetaMessage("set_tempo", tempo=500000))]
    for i in range(3000):
        events.append((i * TICKS, mido.Message("note_on", note=40 + i % 40, velocity=90)))
        events.append((i * TICKS + TICKS - 1, mido.Message("note_off", note=40 + i % 40)))
    return [events]


def lyric_song():
    return [[
        (0, mido.MetaMessage("time_signature", numerator=4, denominator=4)),
        (0, mido.MetaMessage("lyrics", text="La")),
        (0, mido.Message("note_on", note=60, velocity=90)),
        (TICKS, mido.Message("note_off", note=60)),
        (2 * TICKS, mido.Message("note_on", note=62, velocity=90)),
        (3 * TICKS, mido.Message("note_off", note=62)),
        (4 * TICKS, mido.Message("note_on", note=64, velocity=90)),
        (5 * TICKS, mido.Message("note_off", note=64)),
    ]]


def sound_song():
    events = [
        (0, mido.MetaMessage("set_tempo", tempo=600000)),
        (0, mido.Message("program_change", channel=0, program=115)),
    ]
    time = TICKS
    for i in range(16):
        if i == 8:
            events.append((time, mido.MetaMessage("set_tempo", tempo=400000)))
        step = 48 if i < 8 else 72
        channel, note = (0, 76) if i % 2 == 0 else (9, 37)
        events.append((time, mido.Message("note_on", channel=channel, note=note, velocity=110)))
        events.append((time + step // 3, mido.Message("note_off", channel=channel, note=note)))
        time += step
    events.append((time - 8, mido.Message("control_change", channel=0, control=7, value=0)))
    events.append((time - 8, mido.Message("control_change", channel=9, control=7, value=0)))
    events.append((time, mido.Message("note_on", channel=0, note=76, velocity=110)))
    events.append((time + 24, mido.Message("note_off", channel=0, note=76)))
    return [events]


def main(folder):
    os.makedirs(folder, exist_ok=True)
    write(folder, "long.mid", long_song())
    write(folder, "lyrics.mid", lyric_song())
    write(folder, "sound.mid", sound_song())


if __name__ == "__main__":
    main(sys.argv[1])
