#!/usr/bin/env python3
"""The written exit-status and outcome sections of tessaro-cli(1) list exactly what the program's
--help lists, which the code builds from its own tables.

    man_sections_test.py TESSARO-CLI packaging/man/tessaro-cli.h2m
"""
import re
import sys

from help_lists import EXIT_STATUSES, OUTCOMES, help_list, help_of


def page_entries(page_text, section):
    """The .TP/.B terms of one [SECTION] of a help2man include file."""
    body = page_text.split("[" + section + "]", 1)[1].split("\n[", 1)[0]
    return {term.replace("\\-", "-") for term in re.findall(r"^\.TP\n\.B (\S+)", body, re.M)}


def main():
    program, include = sys.argv[1], sys.argv[2]
    help_text = help_of(program)
    with open(include, encoding="utf-8") as page:
        page_text = page.read()
    failures = 0
    checks = [
        ("EXIT STATUS", set(help_list(help_text, *EXIT_STATUSES))),
        ("OUTCOMES", set(help_list(help_text, *OUTCOMES))),
    ]
    for section, listed in checks:
        written = page_entries(page_text, section)
        if not listed:
            print(f"{section}: --help lists nothing")
            failures += 1
        if written != listed:
            print(f"{section}: --help lists {sorted(listed)}, the page {sorted(written)}")
            failures += 1
        else:
            print(f"{section}: {' '.join(sorted(written))}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
