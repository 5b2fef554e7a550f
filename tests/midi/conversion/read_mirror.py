#!/usr/bin/env python3
"""Prints how mido reads the song of a score's MIDI mirror: its format and
division, then one line per meta event that times the song (SMPTE offset,
tempo, time and key signatures) with its absolute tick, and the count of any
message mido does not know, which a measure event written by mistake would
be."""
import sys

import mido


def main(path):
    song = mido.MidiFile(path)
    print("format", song.type, "division", song.ticks_per_beat)
    unknown = 0
    for track in song.tracks:
        tick = 0
        for message in track:
            tick += message.time
            if message.type == "smpte_offset":
                print("smpte", tick, message.hours, message.minutes, message.seconds,
                      message.frames, message.sub_frames)
            elif message.type == "set_tempo":
                print("tempo", tick, message.tempo)
            elif message.type == "time_signature":
                print("time", tick, message.numerator, message.denominator)
            elif message.type == "key_signature":
                print("key", tick, message.key)
            elif message.type in ("unknown_meta", "sysex"):
                unknown += 1
    print("unknown", unknown)


if __name__ == "__main__":
    main(sys.argv[1])
