#!/usr/bin/env python3
"""Prints what a MIDI file plays, as mido reads it: the notes of each track
that has notes, then the file's tempo changes.

Usage: played_notes.py MIDI

  note TRACK KEY ONSET LENGTH   (lily_measures.py "notes": TRACK numbered
                                 from 0 among the tracks with notes, 384
                                 ticks to a whole note)
  tempo TRACK TICK MICROSECONDS (every tempo change, TRACK the file's own
                                 track number, TICK 384 to a whole note)
"""
import sys
from fractions import Fraction
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "conversion"))

import mido  # noqa: E402
from lily_measures import print_notes  # noqa: E402


def print_tempos(path):
    song = mido.MidiFile(path)
    scale = Fraction(384, song.ticks_per_beat * 4)
    for number, track in enumerate(song.tracks):
        now = 0
        for message in track:
            now += message.time
            if message.type == "set_tempo":
                print("tempo", number, int(now * scale), message.tempo)


if __name__ == "__main__":
    print_notes(sys.argv[1])
    print_tempos(sys.argv[1])
