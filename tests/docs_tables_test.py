#!/usr/bin/env python3
"""The outcome and exit-status tables of docs/fleet.md, and the model markers of
docs/protocol.md, say exactly what tessaro-cli --help says, which the code builds from its own
tables (fleet/report.cpp, cli/cli_app.h, engine/firmware_image.h).

    docs_tables_test.py TESSARO-CLI docs/fleet.md [docs/protocol.md]
"""
import re
import sys

from help_lists import EXIT_STATUSES, OUTCOMES, help_list, help_of


def doc_table(doc_text, header):
    """Term -> meaning of the markdown table that starts with `header`."""
    rows = doc_text.split(header, 1)[1].split("\n\n", 1)[0].splitlines()[2:]
    entries = {}
    for row in rows:
        cells = [cell.strip() for cell in row.strip().strip("|").split("|")]
        entries[cells[0].strip("`")] = cells[1]
    return entries


def main():
    program, doc = sys.argv[1], sys.argv[2]
    help_text = help_of(program)
    with open(doc, encoding="utf-8") as f:
        doc_text = f.read()
    failures = 0
    for name, code, written in [
        ("outcomes", help_list(help_text, *OUTCOMES),
         doc_table(doc_text, "| outcome | meaning |")),
        ("exit statuses", help_list(help_text, *EXIT_STATUSES),
         doc_table(doc_text, "| exit status | meaning |")),
    ]:
        if code != written:
            failures += 1
            print(f"{doc}: the {name} differ from tessaro-cli --help:")
            for term in sorted(set(code) | set(written)):
                if code.get(term) != written.get(term):
                    print(f"  {term}: code {code.get(term)!r}, doc {written.get(term)!r}")
    if not code:
        failures += 1
        print("no list found in --help")
    if len(sys.argv) > 3:
        failures += check_markers(help_text, sys.argv[3])
    sys.exit(1 if failures else 0)


def check_markers(help_text, doc):
    """The markers in --help's order with their model codes, against the doc's table."""
    listed = re.search(r"\(((?:R7Z42\w+ \d+(?:, |;))+)", " ".join(help_text.split()))
    code = [tuple(pair.split()) for pair in listed.group(1).rstrip(";").split(", ")] if listed \
        else []
    with open(doc, encoding="utf-8") as f:
        rows = f.read().split("| order | marker | model code |", 1)[1].split("\n\n", 1)[0]
    written = [(cells[1].strip("`"), cells[2])
               for cells in ([cell.strip() for cell in row.strip().strip("|").split("|")]
                             for row in rows.splitlines()[2:])]
    if code and code == written:
        return 0
    print(f"{doc}: the model markers differ from tessaro-cli --help: code {code}, doc {written}")
    return 1


if __name__ == "__main__":
    main()
