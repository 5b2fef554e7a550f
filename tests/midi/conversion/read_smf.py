#!/usr/bin/env python3
"""Prints how mido reads a MIDI file saved by the bridge: "format F tracks N
notes K". A RIFF file (kinds 3 and 4) is read from offset 20, where its
Standard MIDI File begins."""
import io
import sys

import mido


def main(path, offset):
    with open(path, "rb") as file:
        data = file.read()[offset:]
    song = mido.MidiFile(file=io.BytesIO(data))
    notes = sum(1 for track in song.tracks for m in track
                if m.type == "note_on" and m.velocity > 0)
    print("format", song.type, "tracks", len(song.tracks), "notes", notes)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
