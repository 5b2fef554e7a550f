#!/usr/bin/env python3
"""Fails when a fuzz target is missing from where a person looks for it.

Every target fuzz/CMakeLists.txt adds with orvanta_add_fuzz must be named in
the README's list of targets and in tools/fuzz, both in its help (the
comment it prints) and in the seeds it builds and copies for the target;
tools/fuzz must name no target that does not exist.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.')
targets = set(re.findall(r'orvanta_add_fuzz\(\s*(fuzz_\w+)',
                         (root / 'fuzz' / 'CMakeLists.txt').read_text(encoding='utf-8')))
script = (root / 'tools' / 'fuzz').read_text(encoding='utf-8')
help_text = script.split('set -euo pipefail', 1)[0]
seeded = set(re.findall(r'^\s*((?:fuzz_\w+)(?:\s*\|\s*fuzz_\w+)*)\)', script, re.MULTILINE))
seeded = {name.strip() for group in seeded for name in group.split('|')}
readme = (root / 'README.md').read_text(encoding='utf-8')

problems = []
if not targets:
    problems.append('fuzz/CMakeLists.txt adds no fuzz target')
for target in sorted(targets):
    if f'`{target}`' not in readme:
        problems.append(f'README.md does not name {target}')
    if not re.search(rf'\b{target}\b', help_text):
        problems.append(f"tools/fuzz's help does not name {target}")
    if target not in seeded:
        problems.append(f'tools/fuzz has no seeds for {target}')
for name in sorted(set(re.findall(r'\bfuzz_\w+', help_text)) - targets):
    problems.append(f"tools/fuzz's help names {name}, which fuzz/CMakeLists.txt does not add")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
