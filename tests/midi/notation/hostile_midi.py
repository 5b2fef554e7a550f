#!/usr/bin/env python3
"""Writes a MIDI file that a conversion must survive, with mido.

Usage: hostile_midi.py OUT KIND

KIND is one of:
  no-notes   a tempo and a time signature, and no note at all
  long-note  one note of 100 hours at 120 a minute
  crowd      10,000 notes struck on tick 0, keys cycling over 0..127
  tempo-0    a tempo meta of 0 microseconds a quarter before a scale
  overlap    key 60 struck again and again while it sounds
"""
import sys

import mido

TPQ = 96


def main():
    out, kind = sys.argv[1], sys.argv[2]
    song = mido.MidiFile(type=1, ticks_per_beat=TPQ)
    head = mido.MidiTrack()
    head.append(mido.MetaMessage("set_tempo", tempo=0 if kind == "tempo-0" else 500000, time=0))
    head.append(mido.MetaMessage("time_signature", numerator=4, denominator=4, time=0))
    song.tracks.append(head)
    notes = mido.MidiTrack()
    events = []  # (tick, order, message): note-offs first at a tick
    if kind == "long-note":
        length = 100 * 3600 * 2 * TPQ
        events += [(0, 1, "note_on", 60), (length, 0, "note_off", 60)]
    elif kind == "crowd":
        for i in range(10000):
            events += [(0, 1, "note_on", i % 128), (TPQ, 0, "note_off", i % 128)]
    elif kind == "tempo-0":
        for i, key in enumerate((60, 62, 64, 65)):
            events += [(i * TPQ, 1, "note_on", key), ((i + 1) * TPQ, 0, "note_off", key)]
    elif kind == "overlap":
        for i in range(4):
            events += [(i * TPQ // 2, 1, "note_on", 60), (i * TPQ // 2 + 2 * TPQ, 0, "note_off", 60)]
    elif kind != "no-notes":
        sys.exit("unknown kind " + kind)
    events.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for tick, _, kind_of, key in events:
        velocity = 80 if kind_of == "note_on" else 0
        notes.append(mido.Message(kind_of, note=key, velocity=velocity, time=tick - now))
        now = tick
    song.tracks.append(notes)
    song.save(out)


if __name__ == "__main__":
    main()
