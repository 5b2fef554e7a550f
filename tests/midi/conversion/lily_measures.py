#!/usr/bin/env python3
"""Reads a LilyPond source of a small subset and the MIDI file LilyPond made
of it, and prints the measures for the measure timing test.

The subset: absolute pitches, durations with dots, rests, chords <...>,
ties ~, \\tuplet n/m { }, \\time, \\key, \\clef and \\partial (read past: a
measure is what lies between bar checks), bar checks,
and << { } \\\\ { } >> of two voices between bar checks, and
\\repeat volta N { } with an \\alternative { { } { } ... } of endings, each
holding whole measures (a source with repeats has its MIDI made with
\\unfoldRepeats). A measure ends at each bar check.

With a third argument N, the music of the source's Nth "\new Staff { }"
(from 0) is read, a bass clef's positions counted from its own bottom line.

Output, one item a line:
  measure NUMERATOR DENOMINATOR START
  repeat OPENS CLOSES ENDING PASSES
  chord
  stem VALUE DOTS ACTUAL NORMAL VOICE REST SOUNDS POSITION
  expect TICK ...
With "notes MIDI" instead, the notes of each track of a MIDI file that has
notes (numbered from 0), as mido reads them: "note TRACK KEY ONSET LENGTH",
384 ticks to a whole note, in the file's order of note-ons.

Stems follow their chord in voice order; VALUE is the stem's note value
code (2 whole .. 7 32nd); SOUNDS is 0 for a rest and for the continuation
of a tie. START is the measure's first tick (384 to a whole note; a pickup
makes the first measure short), as written: repeats are not unfolded.
"repeat" says whether the measure opens a repeated section (PASSES its
passes) or closes one (repeat dots at its end), and which ending (from 1)
it belongs to, 0 for none. "expect" lists the measure's note-on ticks
as mido reads them from LilyPond's file, in quarters of 96 ticks, from the
measure's start.
"""
import re
import sys
from fractions import Fraction

import mido

TOKEN = re.compile(r"\\repeat\s+volta\s+\d+|\\alternative|\\tuplet\s+\d+/\d+|\\time\s+\d+/\d+|\\partial\s+\d+|\\key\s+\w+\s+\\\w+|\\clef\s+\w+"
                   r"|<<|>>|\\\\|<[^>]*>[\d.]*~?|[a-gr](?:is|es)*[',]*\d*\.*~?|[{}|~]")
NOTE = re.compile(r"([a-g])((?:is|es)*)([',]*)(\d*)(\.*)(~?)$")
STEPS = {"c": 0, "d": 1, "e": 2, "f": 3, "g": 4, "a": 5, "b": 6}
VALUE = {1: 2, 2: 3, 4: 4, 8: 5, 16: 6, 32: 7}


# Half spaces from the treble staff's bottom line (E4) down to the bass
# staff's (G2).
BASS_SHIFT = 12


def position(step, marks, shift=0):
    """The staff position of a pitch in half spaces as the score keeps it
    (128 the bottom line of the staff: E4 on a treble staff, G2 on a bass
    staff, `shift` 12)."""
    octave = 3 + marks.count("'") - marks.count(",")
    return 128 + (octave - 4) * 7 + STEPS[step] - 2 + shift


class Voice:
    def __init__(self, shift=0):
        self.shift = shift
        self.time = Fraction(0)
        self.length = 4
        self.dots = 0
        self.tied = False
        self.events = []  # (onset, stem fields)


def parse_duration(text, voice):
    match = re.match(r"(\d*)(\.*)", text)
    if match.group(1):
        voice.length = int(match.group(1))
        voice.dots = len(match.group(2))
    elif match.group(2):
        voice.dots = len(match.group(2))
    return voice.length, voice.dots


def add_event(voice, body, ratio, voice_index, rest):
    tie = body.endswith("~")
    text = body.rstrip("~")
    if rest:
        length, dots = parse_duration(text[1:], voice)
        pos = 130
    elif text.startswith("<"):
        inner, _, tail = text[1:].partition(">")
        length, dots = parse_duration(tail, voice)
        pitches = [NOTE.match(p) for p in inner.split()]
        pos = max(position(p.group(1), p.group(3), voice.shift) for p in pitches)
    else:
        note = NOTE.match(text)
        length, dots = parse_duration(note.group(4) + note.group(5), voice)
        pos = position(note.group(1), note.group(3), voice.shift)
    duration = sum(Fraction(1, length * 2 ** i) for i in range(dots + 1))
    duration *= Fraction(ratio[1], ratio[0])
    sounds = 0 if rest or voice.tied else 1
    voice.events.append((voice.time, (VALUE[length], dots, ratio[0], ratio[1], voice_index,
                                      1 if rest else 0, sounds, pos)))
    voice.time += duration
    voice.tied = tie and not rest


def staff_body(text, staff):
    """The music between the braces after the source's Nth \\new Staff."""
    at = -1
    for _ in range(staff + 1):
        at = text.index("\\new Staff", at + 1)
    start = text.index("{", at)
    depth = 0
    for end in range(start, len(text)):
        depth += {"{": 1, "}": -1}.get(text[end], 0)
        if depth == 0:
            return text[start + 1:end]
    raise ValueError("unbalanced braces")


def read_source(path, staff=None):
    text = re.sub(r"%.*", "", open(path, encoding="utf-8").read())
    if staff is not None:
        body = staff_body(text, staff)
    else:
        body = text[text.index("{", text.index("\\score") + 6) + 1:]
        body = body[body.index("{") + 1:body.index("\\layout")]
        body = body[:body.rindex("}")]
    measures = []  # ((numerator, denominator), start, end, events, repeat marks)
    signature = (4, 4)
    start = Fraction(0)
    voices = [Voice()]
    current = [0]  # voice indices being written
    ratio = [(1, 1)]  # the tuplet ratio in force, one entry per open brace
    pending = None    # a \tuplet's ratio, for the brace after it
    events = []
    in_parallel = False
    braces = []       # what each open brace holds: a repeat's body, its endings, an ending
    brace_next = None  # what the next brace holds
    opens_next = 0    # the passes of a repeat whose first measure comes next
    endings = 0       # endings of the open \alternative so far
    for token in TOKEN.findall(body):
        if token.startswith("\\repeat"):
            brace_next = ("body", int(token.split()[2]))
        elif token == "\\alternative":
            # With endings the repeat dots close the first ending, not the body.
            measures[-1][4][1] = 0
            brace_next = ("endings", 0)
            endings = 0
        elif token.startswith("\\time"):
            n, d = token.split()[1].split("/")
            signature = (int(n), int(d))
        elif token.startswith("\\clef"):
            for v in voices:
                v.shift = BASS_SHIFT if token.split()[1] == "bass" else 0
        elif token.startswith("\\key") or token.startswith("\\partial"):
            continue
        elif token.startswith("\\tuplet"):
            n, d = token.split()[1].split("/")
            pending = (int(n), int(d))
        elif token == "<<":
            in_parallel = True
            base = voices[0].time
            voices = [voices[0], Voice(voices[0].shift)]
            voices[1].time = base
            current = [0]
        elif token == "\\\\":
            current = [1]
        elif token == ">>":
            in_parallel = False
            voices[0].time = max(v.time for v in voices)
            current = [0]
        elif token == "{":
            ratio.append(pending or ratio[-1])
            pending = None
            if brace_next is None and braces and braces[-1] and braces[-1][0] == "endings":
                endings += 1
                brace_next = ("ending", endings)
            braces.append(brace_next)
            if brace_next and brace_next[0] == "body":
                opens_next = brace_next[1]
            brace_next = None
        elif token == "}":
            ratio.pop()
            held = braces.pop()
            if held and held[0] in ("body", "ending"):
                measures[-1][4][1] = 1
            elif held and held[0] == "endings":
                measures[-1][4][1] = 0  # the last ending goes on
        elif token == "~":
            voices[current[0]].tied = True
        elif token == "|":
            for v in voices:
                events.extend(v.events)
                v.events = []
            ending = next((b[1] for b in reversed(braces) if b and b[0] == "ending"), 0)
            marks = [1 if opens_next else 0, 0, ending, opens_next]
            opens_next = 0
            measures.append((signature, start, voices[0].time, events, marks))
            start = voices[0].time
            events = []
        else:
            v = voices[current[0]]
            add_event(v, token, ratio[-1], current[0], token.startswith("r"))
    return measures


def note_ons(path):
    song = mido.MidiFile(path)
    ticks = set()
    for track in song.tracks:
        now = 0
        for message in track:
            now += message.time
            if message.type == "note_on" and message.velocity > 0:
                ticks.add(Fraction(now, song.ticks_per_beat * 4))
    return sorted(ticks)


def print_notes(path):
    song = mido.MidiFile(path)
    scale = Fraction(384, song.ticks_per_beat * 4)
    index = 0
    for track in song.tracks:
        now = 0
        sounding = {}  # (channel, key): onset
        notes = []
        for message in track:
            now += message.time
            if message.type not in ("note_on", "note_off"):
                continue
            key = (message.channel, message.note)
            if message.type == "note_on" and message.velocity > 0:
                sounding[key] = now
                notes.append([now, message.note, None])
            elif key in sounding:
                onset = sounding.pop(key)
                for note in notes:
                    if note[0] == onset and note[1] == message.note and note[2] is None:
                        note[2] = now - onset
                        break
        if not notes:
            continue
        for onset, key, length in notes:
            print("note", index, key, int(onset * scale), int((length or 0) * scale))
        index += 1


def main(source, midi, staff=None):
    ons = note_ons(midi)
    for (numerator, denominator), start, end, events, marks in read_source(source, staff):
        print("measure", numerator, denominator, int(start * 384))
        print("repeat", *marks)
        by_onset = {}
        for onset, stem in events:
            by_onset.setdefault(onset, []).append(stem)
        for onset in sorted(by_onset):
            print("chord")
            for stem in sorted(by_onset[onset], key=lambda s: s[4]):
                print("stem", *stem)
        inside = [t - start for t in ons if start <= t < end]
        print("expect", *[int(t * 384) for t in inside])


if __name__ == "__main__":
    if sys.argv[1] == "notes":
        print_notes(sys.argv[2])
    else:
        main(sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else None)
