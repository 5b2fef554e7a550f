#!/usr/bin/env python3
"""Prints how mido reads the drum track of a saved score: one line per
track name that is not empty, then for the track named "Drums" its pan controllers ("pan CHANNEL
VALUE TICK") and its notes ("note CHANNEL KEY VELOCITY TICK LENGTH"), in
time order."""
import sys

import mido


def main(path):
    song = mido.MidiFile(path)
    for track in song.tracks:
        names = [m.name for m in track if m.type == "track_name"]
        for name in names:
            if name:
                print("track", name)
        if "Drums" not in names:
            continue
        tick = 0
        sounding = {}
        lines = []
        for message in track:
            tick += message.time
            if message.type == "control_change" and message.control == 10:
                lines.append((tick, 0, "pan %d %d %d" % (message.channel, message.value, tick)))
            elif message.type == "note_on" and message.velocity > 0:
                sounding[(message.channel, message.note)] = (tick, message.velocity)
            elif message.type in ("note_off", "note_on"):
                start, velocity = sounding.pop((message.channel, message.note))
                lines.append((start, 1, "note %d %d %d %d %d" % (
                    message.channel, message.note, velocity, start, tick - start)))
        for _, _, line in sorted(lines):
            print(line)


if __name__ == "__main__":
    main(sys.argv[1])
