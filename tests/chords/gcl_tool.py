#!/usr/bin/env python3
"""Writes and reads guitar chord library (".GCL") files and the built-in
chord block, independently of the program, for its tests.

  gcl_tool.py write SPEC OUT      SPEC is JSON: {"version": 3, "chords": [...],
                                  "fault": null | "cut" | "count-over" |
                                  "count-max" | "count-negative" | "magic"}
  gcl_tool.py parse FILE          prints {"version", "chords"} as JSON
  gcl_tool.py seeds FOLDER        writes versions 0-4 and every fault of the
                                  built-in chords into FOLDER (fuzz seeds)
  gcl_tool.py pack-builtin SPEC   prints the built-in block as hex
  gcl_tool.py parse-builtin TSV   prints the chords of block 73 of a data
                                  block file ("id<TAB>hex" lines)

A chord is {"root", "bass", "tonality", "extension", "augmentation",
"grid", "position", "strings": [words from the lowest string]}.
Version 0 and 1 files keep barre rows one higher than later versions.
"""
import json
import struct
import sys

BODY = 56
OLD_RECORD = 70


def text_field(text, size):
    data = text.encode('latin-1')[:size - 1]
    return data + b'\0' * (size - len(data))


def body(chord):
    words = list(chord.get('strings', []))
    words += [0] * (16 - len(words))
    return (bytes([chord.get('root', 0), chord.get('bass', 0)])
            + text_field(chord.get('tonality', ''), 4)
            + text_field(chord.get('extension', ''), 6)
            + text_field(chord.get('augmentation', ''), 10)
            + bytes([chord.get('grid', 0), chord.get('position', 0)])
            + struct.pack('<16H', *words))


def barre_shift(chord, delta):
    strings = chord.get('grid', 0) >> 4
    words = list(chord.get('strings', []))
    for i, word in enumerate(words[:strings]):
        if word & 0x80:
            row = (word >> 8) & 0xF
            words[i] = (word & 0xF0FF) | (((row + delta) & 0xF) << 8)
    return dict(chord, strings=words)


def write(spec, out):
    version = spec.get('version', 3)
    chords = spec.get('chords', [])
    fault = spec.get('fault')
    records = b''
    for chord in chords:
        if version <= 1:
            chord = barre_shift(chord, 1)
        records += body(chord) if version == 3 else b'\0' * (OLD_RECORD - BODY) + body(chord)
    count = len(chords)
    magic = b'glib'
    if fault == 'count-over':
        count += 1
    elif fault == 'count-max':
        count = 2 ** 31 - 1
    elif fault == 'count-negative':
        count = -1
    elif fault == 'magic':
        magic = b'gbil'
    data = magic + struct.pack('<ii', version, count) + records
    if fault == 'cut':
        data = data[:-(BODY // 2)]
    with open(out, 'wb') as f:
        f.write(data)


def parse_body(data):
    def text(raw):
        return raw.split(b'\0', 1)[0].decode('latin-1')
    strings = (data[22] >> 4) & 0xF
    return {'root': data[0], 'bass': data[1], 'tonality': text(data[2:6]),
            'extension': text(data[6:12]), 'augmentation': text(data[12:22]),
            'grid': data[22], 'position': data[23],
            'strings': list(struct.unpack('<16H', data[24:56]))[:strings]}


def parse(path):
    data = open(path, 'rb').read()
    if data[:4] != b'glib':
        raise SystemExit('not a chord library')
    version, count = struct.unpack('<ii', data[4:12])
    size = BODY if version == 3 else OLD_RECORD
    chords = []
    for i in range(count):
        record = data[12 + i * size:12 + (i + 1) * size]
        if len(record) < size:
            raise SystemExit('cut short')
        chord = parse_body(record[size - BODY:])
        chords.append(barre_shift(chord, -1) if version <= 1 else chord)
    return {'version': version, 'chords': chords}


def pack_builtin(chords):
    out = struct.pack('<i', len(chords))
    for c in chords:
        out += bytes([c.get('root', 0), c.get('bass', 0)])
        for key in ('tonality', 'extension', 'augmentation'):
            out += c.get(key, '').encode('latin-1') + b'\0'
        out += bytes([c['grid'], c['position']])
        out += struct.pack('<%dH' % (c['grid'] >> 4), *c['strings'])
    return out


def parse_builtin(data):
    count = struct.unpack('<i', data[:4])[0]
    at = 4
    chords = []

    def text():
        nonlocal at
        end = data.index(b'\0', at)
        value = data[at:end].decode('latin-1')
        at = end + 1
        return value
    for _ in range(count):
        c = {'root': data[at], 'bass': data[at + 1]}
        at += 2
        c['tonality'] = text()
        c['extension'] = text()
        c['augmentation'] = text()
        c['grid'], c['position'] = data[at], data[at + 1]
        at += 2
        n = c['grid'] >> 4
        c['strings'] = list(struct.unpack('<%dH' % n, data[at:at + 2 * n]))
        at += 2 * n
        chords.append(c)
    return chords


def seeds(folder):
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    chords = json.load(open(os.path.join(here, 'builtin_chords.json')))['chords']
    os.makedirs(folder, exist_ok=True)
    cases = [(v, None) for v in range(5)]
    cases += [(3, f) for f in ('cut', 'count-over', 'count-max', 'count-negative', 'magic')]
    cases += [(1, 'cut')]
    for version, fault in cases:
        name = 'v%d-%s.gcl' % (version, fault or 'whole')
        write({'version': version, 'fault': fault, 'chords': chords}, os.path.join(folder, name))


def main(argv):
    if len(argv) == 4 and argv[1] == 'write':
        write(json.load(open(argv[2])), argv[3])
    elif len(argv) == 3 and argv[1] == 'seeds':
        seeds(argv[2])
    elif len(argv) == 3 and argv[1] == 'parse':
        print(json.dumps(parse(argv[2])))
    elif len(argv) == 3 and argv[1] == 'pack-builtin':
        print(pack_builtin(json.load(open(argv[2]))['chords']).hex())
    elif len(argv) == 3 and argv[1] == 'parse-builtin':
        line = next(l for l in open(argv[2]) if l.startswith('73\t'))
        print(json.dumps(parse_builtin(bytes.fromhex(line.split('\t')[1].strip()))))
    else:
        raise SystemExit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
