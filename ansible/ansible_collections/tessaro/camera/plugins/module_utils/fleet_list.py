# -*- coding: utf-8 -*-
# The camera list of a batch, in tessaro-cli's CSV form (ip,channel,file) both ways: written
# from a task's list of cameras, and read back for check mode.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import csv
import os

HEADER = 'ip,channel,file'


def list_problem(cameras):
    """Why this list of cameras cannot go into a batch file, or None."""
    for number, camera in enumerate(cameras, 1):
        for name in ('ip', 'channel', 'file'):
            if any(mark in str(camera[name]) for mark in '\r\n'):
                return 'camera %d: %s holds a line break' % (number, name)
        # tessaro-cli takes a relative file from the batch file's folder, a temporary one here.
        if not os.path.isabs(camera['file']):
            return 'camera %d: file %s is not an absolute path on the relay' % (
                number, camera['file'])
    return None


def quoted(text):
    return '"%s"' % str(text).replace('"', '""')


def batch_text(cameras):
    """The batch file's text; every field quoted, so commas and spaces in paths survive."""
    lines = [HEADER]
    for camera in cameras:
        lines.append(','.join(quoted(camera[name]) for name in ('ip', 'channel', 'file')))
    return '\n'.join(lines) + '\n'


def write_batch(path, cameras):
    with open(path, 'w') as batch:
        batch.write(batch_text(cameras))
    return path


def is_header(fields):
    """A first row that names the columns, in any case, as tessaro-cli takes it."""
    return [field.lower() for field in fields] == HEADER.split(',')


def read_batch(path):
    """The cameras of a batch file, files made absolute from the file's folder; each camera
    keeps the number of its line, for messages."""
    folder = os.path.dirname(os.path.abspath(path))
    cameras = []
    with open(path) as batch:
        text = batch.read()
    if text.startswith('\ufeff'):
        text = text[1:]
    first_row = True
    for number, fields in enumerate(csv.reader(text.splitlines()), 1):
        fields = [field.strip() for field in fields]
        if not fields or not ''.join(fields) or fields[0].startswith('#'):
            continue
        if first_row and is_header(fields):
            first_row = False
            continue
        first_row = False
        if len(fields) != 3:
            raise ValueError('%s: line %d has %d fields, not ip,channel,file' % (
                path, number, len(fields)))
        ip, channel, file_path = fields
        cameras.append(dict(ip=ip, channel=channel, file=os.path.join(folder, file_path),
                            line=number))
    return cameras
