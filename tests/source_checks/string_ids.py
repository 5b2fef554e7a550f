#!/usr/bin/env python3
"""Fails when the code asks for a text the string table does not hold.

Every string id the code names is a constant called IDS_..., IDP_... or
kIds... with a number; each must have a line in resources/strings/*.tsv,
or the message box or caption that asks for it shows empty text.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.')

table = set()
for tsv in (root / 'resources' / 'strings').glob('*.tsv'):
    for line in tsv.read_text(encoding='utf-8').splitlines():
        match = re.match(r'(\d+)\t', line)
        if match:
            table.add(int(match.group(1)))

constant = re.compile(r'\b((?:IDS|IDP|kIds)[A-Za-z0-9_]*)\s*=\s*(0x[0-9A-Fa-f]+|\d+)\b')
missing = []
for source in sorted((root / 'src').rglob('*')):
    if source.suffix not in ('.h', '.cpp', '.in'):
        continue
    text = source.read_text(encoding='utf-8')
    for match in constant.finditer(text):
        if int(match.group(2), 0) not in table:
            line = text.count('\n', 0, match.start()) + 1
            missing.append(f'{source.relative_to(root)}:{line}: {match.group(1)} = {match.group(2)}')

if not table:
    sys.exit('no string table found under resources/strings')
for entry in missing:
    print(f'{entry} has no text in resources/strings')
sys.exit(1 if missing else 0)
