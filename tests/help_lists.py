"""The lists tessaro-cli --help prints from the code's own tables, read back for the tests that
check the docs and the manual page against them."""
import re
import subprocess

# (heading, line pattern with the term and the start of its meaning)
OUTCOMES = ("outcome is one of:", r"^  ([a-z-]+)\s+(\S.*)$")
EXIT_STATUSES = ("Exit status:", r"^\s*(\d+)  (\S.*)$")


def help_of(program):
    """What `program --help` prints; a failing program fails the test."""
    return subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout


def help_list(help_text, heading, pattern):
    """Term -> meaning of the list under `heading`, wrapped lines joined, up to a blank line or a
    line that is not part of the list."""
    entries, term = {}, None
    for line in help_text.split(heading, 1)[1].splitlines()[1:]:
        match = re.match(pattern, line)
        if match:
            term = match.group(1)
            entries[term] = match.group(2).strip()
        elif term and line.startswith(" " * 5) and line.strip():
            entries[term] += " " + line.strip()
        else:
            break
    return entries
