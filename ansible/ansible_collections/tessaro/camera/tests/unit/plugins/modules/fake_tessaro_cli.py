#!/usr/bin/python3
# Stands in for tessaro-cli in the modules' unit tests: writes its arguments (and the batch
# file it was given) to FAKE_TESSARO_LOG and answers as FAKE_TESSARO_SCENE says, with what the
# real tessaro-cli printed in fixtures/ (captured by ansible/integration/capture_cli_fixtures.py).
# A record is built from captured rows: each camera gets the row captured for its outcome, with
# its own address, channel and file; a batch exits with the highest status among its cameras.
#
# The scene, per kind of run ('dry-run', 'probe', 'upload'):
#   {'error': 'error-port'}            print that captured refusal
#   {'replay': 'dry-run-batch'}        print that captured run as it was
#   {'outcome': 'lost'}                every camera's outcome (default: dry-run, reachable,
#   {'outcomes': {'127.0.0.2': 'lost'}}  delivered), or by address (by file for a dry run);
#   {'outcomes': {'127.0.0.2:8402': ...}}  a camera with a port of its own by address:port
#   {'halted': True}                   the batch halts as upload-halted did: its 'halted'
#                                      and exit status 8
# --retry-failed REPORT runs the cameras of that report that were not delivered.
# and {'older': True} answers every run as a tessaro-cli older than --json.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import csv
import json
import os
import sys

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures')
DEFAULT_OUTCOMES = {'dry-run': 'dry-run', 'probe': 'reachable', 'upload': 'delivered'}


def fixture(name):
    with open(os.path.join(FIXTURES, name + '.json')) as captured:
        return json.load(captured)


def option(arguments, name):
    return arguments[arguments.index(name) + 1] if name in arguments else None


def batch_cameras(path):
    """The batch's cameras; the port column, when there, gives a camera its own port. A
    relative file is in the batch file's folder. (The real reader takes more: a BOM, comments,
    spaces; the tests that need it replay what the real one printed.)"""
    folder = os.path.dirname(os.path.abspath(path))
    cameras = []
    with open(path) as batch:
        for fields in csv.reader(batch):
            if fields and fields[:3] != ['ip', 'channel', 'file']:
                port = fields[3] if len(fields) > 3 and fields[3] else None
                cameras.append(dict(ip=fields[0], channel=fields[1],
                                    file=os.path.join(folder, fields[2]),
                                    port=None if port is None else int(port)))
    return cameras


def record(arguments):
    entry = dict(argv=sys.argv)
    batch = option(arguments, '--batch')
    if batch:
        with open(batch) as batch_file:
            entry['batch'] = batch_file.read()
    with open(os.environ['FAKE_TESSARO_LOG'], 'a') as log:
        log.write(json.dumps(entry) + '\n')


def kind_of(arguments):
    return 'dry-run' if '--dry-run' in arguments else 'probe' if '--probe' in arguments else (
        'upload')


def not_delivered(report):
    with open(report) as kept:
        cameras = json.load(kept)['cameras']
    return [dict(ip=camera['ip'], channel=camera['channel'], file=camera['file'],
                 port=camera.get('port'))
            for camera in cameras if camera['outcome'] != 'delivered']


def cameras_of(kind, arguments):
    """The cameras this run is about, as the record will name them."""
    if option(arguments, '--retry-failed'):
        return not_delivered(option(arguments, '--retry-failed'))
    if option(arguments, '--batch'):
        return batch_cameras(option(arguments, '--batch'))
    if kind == 'probe':
        return [dict(ip=option(arguments, '--ip'))]
    camera = dict(channel=option(arguments, '--channel') or '1', file=arguments[-1])
    camera['ip'] = '' if kind == 'dry-run' else option(arguments, '--ip')
    return [camera]


def captured_row(kind, outcome, camera):
    """The row tessaro-cli printed for this outcome, made this camera's; and its exit status."""
    name = 'dry-run' if outcome == 'dry-run' else '%s-%s' % (kind, outcome)
    captured = fixture(name)
    rows = [row for row in json.loads(captured['stdout'])['cameras']
            if row['outcome'] == outcome]
    row = dict(rows[0])
    row.update(camera)
    return row, captured['rc']


def answer(part, kind, arguments):
    """(rc, stdout) of this run as the scene has it."""
    if part.get('error') or part.get('replay'):
        captured = fixture(part.get('error') or part['replay'])
        return captured['rc'], captured['stdout']
    cameras = cameras_of(kind, arguments)
    rows, rc = [], 0
    for camera in cameras:
        if kind == 'dry-run':
            key = camera['file']
        elif camera.get('port') is not None:
            key = '%s:%s' % (camera['ip'], camera['port'])
        else:
            key = camera['ip']
        outcome = part.get('outcomes', {}).get(key, part.get('outcome', DEFAULT_OUTCOMES[kind]))
        row, camera_rc = captured_row(kind, outcome, camera)
        rows.append(row)
        rc = max(rc, camera_rc)
    document = json.loads(fixture(
        'dry-run' if kind == 'dry-run' else '%s-%s' % (kind, DEFAULT_OUTCOMES[kind]))['stdout'])
    document['cameras'] = rows
    if part.get('halted'):
        captured = fixture('upload-halted')
        document['halted'] = json.loads(captured['stdout'])['halted']
        rc = captured['rc']
    text = json.dumps(document, indent=2) + '\n'
    report = option(arguments, '--report')
    if report:
        with open(report, 'w') as report_file:
            report_file.write(text)
    return rc, text


def main():
    arguments = sys.argv[1:]
    record(arguments)
    scene = json.loads(os.environ.get('FAKE_TESSARO_SCENE', '{}'))
    if scene.get('older'):
        captured = fixture('older-cli')
        rc, out, err = captured['rc'], captured['stdout'], captured['stderr']
    else:
        kind = kind_of(arguments)
        rc, out = answer(scene.get(kind, {}), kind, arguments)
        err = '%s: said by the fake\n' % kind
    sys.stdout.write(out)
    sys.stderr.write(err)
    sys.exit(rc)


if __name__ == '__main__':
    main()
