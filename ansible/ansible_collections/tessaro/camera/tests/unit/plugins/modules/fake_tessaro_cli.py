#!/usr/bin/python3
# Stands in for tessaro-cli in the modules' unit tests: writes its arguments (and the batch
# file it was given) to FAKE_TESSARO_LOG and plays the part that FAKE_TESSARO_SCENE describes.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import sys

DRY_RUN_TEXT = '''model code:   %(modelCode)d
channel byte: 0x%(channelByte)02X
frame length: %(frameBytes)d bytes
file sha256:  %(sha256)s
frame sha256: %(frameSha256)s
'''


def option(arguments, name):
    return arguments[arguments.index(name) + 1] if name in arguments else None


def record(arguments):
    entry = dict(argv=sys.argv)
    batch = option(arguments, '--batch')
    if batch:
        with open(batch) as batch_file:
            entry['batch'] = batch_file.read()
    with open(os.environ['FAKE_TESSARO_LOG'], 'a') as log:
        log.write(json.dumps(entry) + '\n')


def dry_run(scene, arguments):
    if arguments[-1] in scene.get('refuse_files', []):
        sys.stderr.write('error: %s: no model marker in the path\n' % arguments[-1])
        return 4
    sys.stdout.write(DRY_RUN_TEXT % scene['frame'])
    return 0


def run(scene, arguments):
    """Probe or upload: writes the scene's report, if any, and exits with its status."""
    part = scene['probe' if '--probe' in arguments else 'upload']
    if part.get('unknown_option'):
        sys.stderr.write('tessaro-cli: The following argument was not expected: %s\n'
                         % part['unknown_option'])
        return 2
    report = option(arguments, '--report')
    if report and 'cameras' in part:
        with open(report, 'w') as report_file:
            json.dump(dict(tool='tessaro-cli', cameras=part['cameras']), report_file)
    sys.stderr.write(part.get('stderr', ''))
    return part.get('rc', 0)


def main():
    arguments = sys.argv[1:]
    record(arguments)
    scene = json.loads(os.environ.get('FAKE_TESSARO_SCENE', '{}'))
    sys.exit(dry_run(scene, arguments) if '--dry-run' in arguments else run(scene, arguments))


if __name__ == '__main__':
    main()
