"""Reading the project's sources as code: comments and literals blanked out,
and the one report loop the line checks share."""
import re
import sys
from pathlib import Path


# A comment, or a string or character literal: one match each, read left to
# right as a compiler reads them. A literal left open at its line's end
# ends there, taking the line's end with it.
_COMMENT_OR_LITERAL = re.compile(
    r'//[^\n]*|/\*.*?(?:\*/|\Z)|"(?:\\.|[^"\\\n])*(?:"|\n|\Z)|\'(?:\\.|[^\'\\\n])*(?:\'|\n|\Z)',
    re.S)


def _blank(match):
    token = match.group(0)
    if token.startswith("//"):
        return ""
    if token.startswith("/*"):
        return "\n" * token.count("\n")
    return "  "


def code_lines(text):
    """The lines of `text` with comments and string and character literals
    blanked out, so that a name in them is not read (a literal reads as two
    blanks)."""
    return _COMMENT_OR_LITERAL.sub(_blank, text).split("\n")


def source_code_lines(root, skip=lambda relative: False):
    """Every line of code of the .h and .cpp files under `root` (as
    code_lines gives them), but of files whose path relative to `root`
    `skip` refuses: (path, line number, code, the line as written)."""
    for path in sorted(p for p in root.rglob("*") if p.suffix in (".h", ".cpp")):
        if skip(path.relative_to(root).as_posix()):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        original = text.splitlines()
        for number, code in enumerate(code_lines(text), start=1):
            source = original[number - 1].strip() if number <= len(original) else ""
            yield path, number, code, source


def run_line_check(doc, faults, skip, summary, clean):
    """Runs a check over the folder named on the command line: `faults`
    (path relative to the folder, code) gives a label for each fault a line of
    code holds ("" for none to name); each is printed as file:line, then
    `summary` % (count, folder) and exit status 1, or `clean` % (files read,
    folder) and 0. Files whose relative path `skip` accepts are not read."""
    if len(sys.argv) != 2 or not Path(sys.argv[1]).is_dir():
        print(doc.strip().splitlines()[-1])
        return 2
    root = Path(sys.argv[1])
    found = 0
    read = set()
    for path, number, code, source in source_code_lines(root, skip):
        read.add(path)
        relative = path.relative_to(root).as_posix()
        for label in faults(relative, code):
            found += 1
            print("%s:%d: %s%s" % (path, number, label + ": " if label else "", source))
    if found:
        print(summary % (found, root))
        return 1
    print(clean % (len(read), root))
    return 0
