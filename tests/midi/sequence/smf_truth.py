#!/usr/bin/env python3
"""Prints what another program reads from a Standard MIDI File, in the one
form the reader's tests compare against:

    header FORMAT TRACKS DIVISION
    TRACK TIME KIND CHANNEL

one line per event, TIME the absolute tick, KIND the status in hex (the high
nibble for channel messages: 80 90 A0 B0 C0 D0 E0; F0 or F7 for system
exclusive; FFtt for a meta event of type tt; the status for system messages),
CHANNEL 0..15 or - for events without one.

    smf_truth.py midicsv FILE...   as the midicsv program reads each file
    smf_truth.py mido FILE...      as the mido library reads each file

Each file's lines follow a line of its own, "== read", or "== refused" when
the program refuses the file; the files come in the order given. One run
reads them all: the tests ask about a hundred files, and starting Python
for each was most of their time.
"""

import subprocess
import sys

# midicsv's record names of meta events.
MIDICSV_META = {
    "Sequence_number": 0x00,
    "Text_t": 0x01,
    "Copyright_t": 0x02,
    "Title_t": 0x03,
    "Instrument_name_t": 0x04,
    "Lyric_t": 0x05,
    "Marker_t": 0x06,
    "Cue_point_t": 0x07,
    "Channel_prefix": 0x20,
    "MIDI_port": 0x21,
    "End_track": 0x2F,
    "Tempo": 0x51,
    "SMPTE_offset": 0x54,
    "Time_signature": 0x58,
    "Key_signature": 0x59,
    "Sequencer_specific": 0x7F,
}
MIDICSV_CHANNEL = {
    "Note_off_c": 0x80,
    "Note_on_c": 0x90,
    "Poly_aftertouch_c": 0xA0,
    "Control_c": 0xB0,
    "Program_c": 0xC0,
    "Channel_aftertouch_c": 0xD0,
    "Pitch_bend_c": 0xE0,
}


def from_midicsv(path):
    run = subprocess.run(["midicsv", path], capture_output=True)
    if run.returncode != 0:
        return None
    lines = []
    for raw in run.stdout.decode("latin-1").splitlines():
        fields = [f.strip() for f in raw.split(",")]
        if len(fields) < 3:
            continue
        track, time, record = int(fields[0]), int(fields[1]), fields[2]
        if record == "Header":
            lines.append("header %s %s %s" % (fields[3], fields[4], fields[5]))
        elif record in MIDICSV_CHANNEL:
            lines.append("%d %d %02X %s" % (track - 1, time, MIDICSV_CHANNEL[record], fields[3]))
        elif record in MIDICSV_META:
            lines.append("%d %d FF%02X -" % (track - 1, time, MIDICSV_META[record]))
        elif record == "Unknown_meta_event":
            lines.append("%d %d FF%02X -" % (track - 1, time, int(fields[3])))
        elif record == "System_exclusive":
            lines.append("%d %d F0 -" % (track - 1, time))
        elif record == "System_exclusive_packet":
            lines.append("%d %d F7 -" % (track - 1, time))
        elif record == "Unknown_event":
            lines.append("%d %d %s -" % (track - 1, time, fields[3].rstrip("x")))
    return lines


def from_mido(path):
    import mido

    try:
        midi = mido.MidiFile(path)
    except Exception:
        return None
    lines = ["header %d %d %d" % (midi.type, len(midi.tracks), midi.ticks_per_beat)]
    for number, track in enumerate(midi.tracks):
        time = 0
        for message in track:
            time += message.time
            if message.is_meta:
                type_byte = getattr(message, "type_byte", None)
                if type_byte is None:
                    type_byte = mido.midifiles.meta._META_SPEC_BY_TYPE[message.type].type_byte
                lines.append("%d %d FF%02X -" % (number, time, type_byte))
                continue
            status = message.bytes()[0]
            if status < 0xF0:
                lines.append("%d %d %02X %d" % (number, time, status & 0xF0, status & 0x0F))
            else:
                lines.append("%d %d %02X -" % (number, time, status))
    return lines


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("midicsv", "mido"):
        sys.stderr.write(__doc__)
        sys.exit(1)
    reader = from_midicsv if sys.argv[1] == "midicsv" else from_mido
    for path in sys.argv[2:]:
        lines = reader(path)
        if lines is None:
            sys.stdout.write("== refused\n")
        else:
            sys.stdout.write("== read\n" + "".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main()
