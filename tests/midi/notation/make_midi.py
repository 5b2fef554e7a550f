#!/usr/bin/env python3
"""Writes the MIDI files of the MIDI-to-notation tests.

Usage: make_midi.py WRITER OUT KIND [ARGS...]

WRITER is "mido" (the mido library writes the file) or "csvmidi" (the
events go through midicsv's CSV form and csvmidi writes the file). Both
write the same song: a format 1 file whose first track holds the tempo and
time signature, then the tracks of KIND:

  bars TPQ MEASURES TRACKS   TRACKS tracks, each with a quarter note at the
                             start of the first and of the last 4/4 measure
  lyrics TPQ                 one track of notes, each followed at its tick
                             by a lyric (verses split at 0x19)
  grid TPQ                   one track: a quarter, an eighth, a short note
                             of a tenth of a quarter, a half note
  overlap TPQ                one track striking key 60 again while it sounds
  tick TPQ COUNT LENGTHS     COUNT notes on tick 0 ("one": all a quarter
                             long, "many": lengths 1..COUNT ticks), keys
                             cycling from 127 down
  channels TPQ TRACK...      a track per TRACK, a list of channels (1..16,
                             comma-separated; "-" none) each playing a
                             quarter note in turn
  single TPQ CHANNELS        a format 0 file: one track with the tempo and
                             a quarter note on each of CHANNELS in turn
"""
import subprocess
import sys

SEPARATOR = "\x19"

def song(kind, args):
    """Returns (tpq, tracks): each track a list of (tick, kind, values)."""
    tpq = int(args[0])
    tempo = [(0, "tempo", (500000,)), (0, "time", (4, 2))]
    tracks = [tempo]
    if kind == "bars":
        measures, count = int(args[1]), int(args[2])
        for t in range(count):
            # Channels 1..16 in turn, leaving out the drums' channel 10.
            channel = t % 15 + (1 if t % 15 >= 9 else 0)
            events = []
            for m in (0, measures - 1):
                events.append((m * 4 * tpq, "on", (channel, 60 + t % 12, 90)))
                events.append((m * 4 * tpq + tpq, "off", (channel, 60 + t % 12)))
            tracks.append(events)
    elif kind == "lyrics":
        texts = ["Hel", "lo ", "_", "", "one" + SEPARATOR + "two " + SEPARATOR + "three"]
        events = []
        for i, text in enumerate(texts):
            events.append((i * tpq, "on", (0, 60 + i, 80)))
            events.append((i * tpq, "lyric", (text,)))
            events.append((i * tpq + tpq, "off", (0, 60 + i)))
        tracks.append(events)
    elif kind == "grid":
        events = []
        for key, start, length in ((60, 0, tpq), (62, tpq, tpq // 2), (64, 3 * tpq // 2, tpq // 10),
                                   (65, 2 * tpq, 2 * tpq)):
            events.append((start, "on", (0, key, 80)))
            events.append((start + length, "off", (0, key)))
        tracks.append(events)
    elif kind == "overlap":
        tracks.append([(0, "on", (0, 60, 80)), (tpq // 2, "on", (0, 60, 80)),
                       (tpq, "off", (0, 60)), (2 * tpq, "off", (0, 60))])
    elif kind == "tick":
        count, lengths = int(args[1]), args[2]
        events = []
        for i in range(count):
            key = 127 - i % 128
            events.append((0, "on", (0, key, 80)))
            events.append((tpq if lengths == "one" else i + 1, "off", (0, key)))
        tracks.append(events)
    elif kind in ("channels", "single"):
        for spec in args[1:]:
            events = []
            channels = [] if spec == "-" else [int(c) - 1 for c in spec.split(",")]
            for i, channel in enumerate(channels):
                events.append((i * tpq, "on", (channel, 60 + i, 80)))
                events.append((i * tpq + tpq, "off", (channel, 60 + i)))
            tracks.append(events)
        if kind == "single":
            tracks = [tempo + tracks[1]]
    else:
        raise SystemExit("unknown kind " + kind)
    return tpq, tracks

def ordered(events):
    # Offs before ons at one tick, as a sequencer writes them; otherwise in
    # the order given.
    rank = {"tempo": 0, "time": 0, "off": 1, "on": 2, "lyric": 3}
    return sorted(events, key=lambda e: (e[0], rank[e[1]] if e[1] == "off" else 2))

def write_mido(path, tpq, tracks):
    import mido
    mid = mido.MidiFile(type=1 if len(tracks) > 1 else 0, ticks_per_beat=tpq)
    for events in tracks:
        track = mido.MidiTrack()
        now = 0
        for tick, what, values in ordered(events):
            delta = tick - now
            now = tick
            if what == "tempo":
                track.append(mido.MetaMessage("set_tempo", tempo=values[0], time=delta))
            elif what == "time":
                track.append(mido.MetaMessage("time_signature", numerator=values[0],
                                              denominator=2 ** values[1], time=delta))
            elif what == "on":
                track.append(mido.Message("note_on", channel=values[0], note=values[1],
                                          velocity=values[2], time=delta))
            elif what == "off":
                track.append(mido.Message("note_off", channel=values[0], note=values[1],
                                          velocity=0, time=delta))
            elif what == "lyric":
                track.append(mido.MetaMessage("lyrics", text=values[0], time=delta))
        mid.tracks.append(track)
    mid.save(path)

def write_csvmidi(path, tpq, tracks):
    lines = ["0, 0, Header, %d, %d, %d" % (1 if len(tracks) > 1 else 0, len(tracks), tpq)]
    for n, events in enumerate(tracks, start=1):
        lines.append("%d, 0, Start_track" % n)
        last = 0
        for tick, what, values in ordered(events):
            last = tick
            if what == "tempo":
                lines.append("%d, %d, Tempo, %d" % (n, tick, values[0]))
            elif what == "time":
                lines.append("%d, %d, Time_signature, %d, %d, 24, 8" % (n, tick, values[0], values[1]))
            elif what == "on":
                lines.append("%d, %d, Note_on_c, %d, %d, %d" % ((n, tick) + values))
            elif what == "off":
                lines.append("%d, %d, Note_off_c, %d, %d, 0" % ((n, tick) + values))
            elif what == "lyric":
                text = values[0].replace("\\", "\\\\").replace('"', '""')
                text = "".join("\\%03o" % ord(c) if ord(c) < 32 else c for c in text)
                lines.append('%d, %d, Lyric_t, "%s"' % (n, tick, text))
        lines.append("%d, %d, End_track" % (n, last))
    lines.append("0, 0, End_of_file")
    subprocess.run(["csvmidi", "-", path], input=("\n".join(lines) + "\n").encode("latin-1"),
                   check=True)

def main():
    writer, path, kind = sys.argv[1:4]
    tpq, tracks = song(kind, sys.argv[4:])
    if writer == "mido":
        write_mido(path, tpq, tracks)
    else:
        write_csvmidi(path, tpq, tracks)

main()
