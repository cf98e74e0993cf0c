# -*- coding: utf-8 -*-
# The camera list of a batch, in tessaro-cli's CSV form (ip,channel,file, and port for cameras
# with a port of their own) both ways: written from a task's list of cameras, and read back for
# check mode. A camera is an address and a port: one address behind a router that forwards a
# port per camera is as many cameras as ports.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import csv
import os

COLUMNS = ('ip', 'channel', 'file')
PORT_COLUMN = 'port'


def camera_key(camera, run_port):
    """What tells one camera from another: its address and the port it is reached on, its own
    or, without one, the run's."""
    own = camera.get('port')
    return camera.get('ip'), run_port if own is None else own


def camera_name(camera, run_port):
    """A camera as tessaro-cli names it: a.b.c.d on the run's port, a.b.c.d:port on another."""
    ip, port = camera_key(camera, run_port)
    return ip if port == run_port else '%s:%s' % (ip, port)


def list_problem(cameras):
    """Why this list of cameras cannot go into a batch file, or None."""
    for number, camera in enumerate(cameras, 1):
        for name in COLUMNS:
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
    """The batch file's text; every text field quoted, so commas and spaces in paths survive.
    The port column is there when a camera has a port of its own; it is empty for a camera on
    the run's port."""
    ports = any(camera.get('port') is not None for camera in cameras)
    lines = [','.join(COLUMNS + ((PORT_COLUMN,) if ports else ()))]
    for camera in cameras:
        fields = [quoted(camera[name]) for name in COLUMNS]
        if ports:
            fields.append('' if camera.get('port') is None else str(camera['port']))
        lines.append(','.join(fields))
    return '\n'.join(lines) + '\n'


def write_batch(path, cameras):
    with open(path, 'w') as batch:
        batch.write(batch_text(cameras))
    return path


def is_header(fields):
    """A first row that names the columns, in any case, as tessaro-cli takes it."""
    names = [field.lower() for field in fields]
    return names in (list(COLUMNS), list(COLUMNS) + [PORT_COLUMN])


def read_batch(path):
    """The cameras of a batch file, files made absolute from the file's folder; each camera
    keeps the number of its line, for messages, and its port field as text (None when it has
    none), which the camera checks read as tessaro-cli does."""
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
        if len(fields) not in (len(COLUMNS), len(COLUMNS) + 1):
            raise ValueError('%s: line %d has %d fields, not ip,channel,file or '
                             'ip,channel,file,port' % (path, number, len(fields)))
        ip, channel, file_path = fields[:3]
        port = fields[3] if len(fields) > 3 and fields[3] else None
        cameras.append(dict(ip=ip, channel=channel, file=os.path.join(folder, file_path),
                            port=port, line=number))
    return cameras
