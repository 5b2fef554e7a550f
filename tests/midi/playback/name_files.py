"""Custom instrument name files written and read by Python's configparser.

    name_files.py write DIR   writes the fixtures the name tests load
    name_files.py read FILE   prints each key of FILE as "section key=value",
                              values as Windows-1252 bytes in hex
"""
import configparser
import os
import sys


def write(path, sections, newline="\n"):
    parser = configparser.ConfigParser()
    for section, values in sections.items():
        parser[section] = {str(key): value for key, value in values.items()}
    with open(path, "w", encoding="cp1252", newline=newline) as f:
        parser.write(f)


def write_all(folder):
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "crlf.cif"),
          {"InstrumentNames": {0: "Studio Grand", 127: "Thunder"},
           "DrumNames": {35: "Kick"}}, newline="\r\n")
    write(os.path.join(folder, "lf.cif"),
          {"InstrumentNames": {0: "Studio Grand", 127: "Thunder"},
           "DrumNames": {35: "Kick"}})
    write(os.path.join(folder, "accent.cif"), {"InstrumentNames": {3: "Piano \u00e9lectrique"}})
    write(os.path.join(folder, "long.cif"), {"InstrumentNames": {9: "L" * 80}})
    write(os.path.join(folder, "drums_only.cif"),
          {"DrumNames": {36: "Big Kick", 38: "Tight Snare"}})
    write(os.path.join(folder, "foreign.cif"), {"Settings": {0: "Not a name"}})


def read(path):
    parser = configparser.ConfigParser()
    with open(path, encoding="cp1252", newline="") as f:
        parser.read_file(f)
    for section in parser.sections():
        for key, value in parser[section].items():
            print(f"{section} {key}={value.encode('cp1252').hex()}")


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write_all(sys.argv[2])
    else:
        read(sys.argv[2])
