#!/usr/bin/env python3
"""Prints how mido reads a Standard MIDI File, one line per fact:

    format F
    division D
    track N notes K channels C1,C2 programs P1,P2

(channels of the note-ons with a velocity, programs of the program changes,
in the order they come). A file mido refuses prints "error" and its reason.
"""
import sys

import mido


def main(path):
    try:
        song = mido.MidiFile(path)
    except Exception as error:  # mido raises several kinds for a bad file
        print("error", error)
        return
    print("format", song.type)
    print("division", song.ticks_per_beat)
    for number, track in enumerate(song.tracks):
        notes = [m for m in track if m.type == "note_on" and m.velocity > 0]
        channels = sorted({m.channel for m in notes})
        programs = [m.program for m in track if m.type == "program_change"]
        print("track", number, "notes", len(notes),
              "channels", ",".join(map(str, channels)) or "-",
              "programs", ",".join(map(str, programs)) or "-")


if __name__ == "__main__":
    main(sys.argv[1])
