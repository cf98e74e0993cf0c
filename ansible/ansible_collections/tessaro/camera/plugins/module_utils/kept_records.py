# -*- coding: utf-8 -*-
# skip_delivered: which cameras the kept records say were delivered with this very frame. The
# camera reads nothing back, so the records are the only witness: the report at REPORT, the
# journal REPORT.journal that a run left behind when it did not finish, and REPORT.kept.json,
# which this collection writes beside the report before each run.
#
# REPORT.kept.json holds the port the run used (the records hold only the ports that cameras
# of a batch have of their own, null for one on the run's port) and the entries of cameras that
# a fleet task skipped: tessaro-cli's report of a run holds only the cameras that run sent to,
# and a camera skipped once must still be skipped the time after. A camera is an address and
# the port it is reached on.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

from ansible_collections.tessaro.camera.plugins.module_utils import fleet_list, tessaro_cli

JOURNAL_SUFFIX = '.journal'
KEPT_SUFFIX = '.kept.json'


def read_json(path):
    try:
        with open(path) as kept:
            return json.load(kept)
    except (IOError, OSError, ValueError):
        return None


def channel_byte(channel):
    """The byte a channel text travels as (its low byte), or None for a text that is not hex."""
    try:
        return int(str(channel), 16) & 0xFF
    except ValueError:
        return None


def report_entries(report):
    """The cameras of a report: ip, port, channel_byte, sha256, outcome, finished."""
    document = read_json(report)
    if not isinstance(document, dict):
        return []
    return [dict(ip=entry.get('ip'), port=entry.get('port'), channel=entry.get('channel'),
                 file=entry.get('file'), channel_byte=entry.get('channelByte'),
                 sha256=entry.get('sha256'), outcome=entry.get('outcome'),
                 finished=entry.get('finished'))
            for entry in document.get('cameras') or [] if isinstance(entry, dict)]


def journal_entries(journal):
    """The cameras of a journal that a run left behind: each ends as its 'ended' event says;
    one begun and never ended may hold part of a frame, and counts as not delivered."""
    try:
        with open(journal) as lines:
            events = [json.loads(line) for line in lines if line.strip()]
    except (IOError, OSError, ValueError):
        return []
    if not events or not isinstance(events[0], dict):
        return []
    entries = [dict(ip=camera.get('ip'), port=camera.get('port'), channel=camera.get('channel'),
                    file=camera.get('file'), channel_byte=channel_byte(camera.get('channel')),
                    sha256=None, outcome='not-ended', finished=None)
               for camera in events[0].get('cameras') or []]
    for event in events[1:]:
        number = event.get('camera')
        if not isinstance(number, int) or not 0 <= number < len(entries):
            continue
        if event.get('event') == 'ended':
            entries[number].update(outcome=event.get('outcome'), sha256=event.get('sha256'),
                                   finished=event.get('at'))
        else:
            entries[number].update(outcome='not-ended', finished=None)
    return entries


def kept_entries(report):
    """Each camera's latest entry, by address and port: a journal left behind is newer than the
    report, and the report newer than what REPORT.kept.json carries. An entry without a port of
    its own was on the port that REPORT.kept.json keeps; without that file, on no known port."""
    kept = read_json(report + KEPT_SUFFIX) or {}
    latest = {}
    for entries in (kept.get('carried') or [], report_entries(report),
                    journal_entries(report + JOURNAL_SUFFIX)):
        for entry in entries:
            latest[fleet_list.camera_key(entry, kept.get('port'))] = entry
    return latest


def delivered_entry(kept, camera, frame, run_port):
    """The kept entry saying this camera (its address, and its own port or else run_port) got
    this frame (file SHA-256, channel byte) on that port, or None."""
    entry = kept.get(fleet_list.camera_key(camera, run_port))
    if entry is None or entry.get('outcome') != tessaro_cli.DELIVERED:
        return None
    if not frame.get('sha256') or entry.get('sha256') != frame.get('sha256'):
        return None
    if entry.get('channel_byte') != frame.get('channel_byte'):
        return None
    return entry


def skipped_row(camera, frame, entry, report):
    """The row of a camera not sent to again; one of a batch names its own port, as the record
    would (None: the run's)."""
    row = dict(ip=camera['ip'], channel=camera['channel'], file=frame.get('file', camera['file']),
               sha256=frame.get('sha256'), channel_byte=frame.get('channel_byte'),
               outcome=tessaro_cli.SKIPPED, finished=entry.get('finished'),
               detail='skipped: delivered with this file and channel at %s, as %s keeps it' % (
                   entry.get('finished'), report))
    if 'port' in camera:
        row['port'] = camera['port']
    return row


def write_kept(module, report, port, carried=()):
    """REPORT.kept.json, written beside the report and renamed over the old one, so that a
    crash leaves the old one or the new one whole. A record that cannot be written stops the
    task before anything is sent: a later skip_delivered would read a stale one."""
    try:
        write_kept_file(report, port, carried)
    except (IOError, OSError) as error:
        module.fail_json(msg='report: cannot write %s%s: %s' % (report, KEPT_SUFFIX, error),
                         changed=False)


def write_kept_file(report, port, carried):
    path = report + KEPT_SUFFIX
    temporary = '%s.tmp-%d' % (path, os.getpid())
    with open(temporary, 'w') as kept:
        json.dump(dict(port=port, carried=[
            dict(ip=row['ip'], port=row.get('port'), channel=row['channel'], file=row.get('file'),
                 channel_byte=row.get('channel_byte'), sha256=row.get('sha256'),
                 outcome=tessaro_cli.DELIVERED, finished=row.get('finished'))
            for row in carried]), kept, indent=2)
        kept.write('\n')
    os.rename(temporary, path)


def not_delivered(path):
    """The cameras of a kept report or journal that were not delivered, as --retry-failed
    would run them again: ip, port (None: the run's), channel, file."""
    entries = journal_entries(path) if path.endswith(JOURNAL_SUFFIX) else report_entries(path)
    if not entries:
        # tessaro-cli refuses such a file as well; the task says so before running anything.
        raise ValueError('%s: not a tessaro-cli report or journal with cameras' % path)
    return [dict(ip=entry['ip'], port=entry.get('port'), channel=entry['channel'],
                 file=entry['file'])
            for entry in entries if entry.get('outcome') != tessaro_cli.DELIVERED]
