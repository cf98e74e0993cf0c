#!/usr/bin/env python3
"""The fleet windows speak with one voice: every English text the native window's string table
(res/fleet_texts.cpp) shares with the Qt window's Korean translation (res/translations/*.ts) is
translated the same in both, and the Qt window leaves no text of its own untranslated.

Usage: fleet_texts_test.py SOURCE_DIR"""

import re
import sys
import xml.etree.ElementTree as ET


def c_strings(text):
    """The characters of adjacent C string literals, escapes read as C reads them."""
    pieces = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    return ''.join(bytes(piece, 'utf-8').decode('unicode_escape').encode('latin1').decode('utf-8')
                   for piece in pieces)


def native_texts(source_dir):
    source = open(source_dir + '/res/fleet_texts.cpp', encoding='utf-8').read()
    body = source[source.index('kTexts{{'):source.index('}};')]
    literal = r'((?:\s*"(?:[^"\\]|\\.)*")+)'
    entries = re.findall(r'\{(IDS_\w+),' + literal + ',' + literal + r'\}', body)
    return {c_strings(english): (name, c_strings(korean)) for name, english, korean in entries}


def main():
    source_dir = sys.argv[1]
    native = native_texts(source_dir)
    if len(native) < 70:
        print('read only %d texts of the native table' % len(native))
        return 1
    translations = ET.parse(source_dir + '/res/translations/tessaro_fleet_ko.ts').getroot()
    failures = []
    for message in translations.iter('message'):
        english = message.find('source').text
        korean = message.find('translation').text or ''
        if not korean.strip() or message.find('translation').get('type') == 'unfinished':
            failures.append('no Korean for %r' % english)
        if english in native and native[english][1] != korean:
            failures.append('%s: %r is %r in the native window, %r in the Qt window' %
                            (native[english][0], english, native[english][1], korean))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
