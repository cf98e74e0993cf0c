# -*- coding: utf-8 -*-
# The camera list of a batch, in tessaro-cli's CSV form (ip,channel,file, and port for cameras
# with a port of their own), written from a task's list of cameras. Only tessaro-cli reads a
# batch file: a dry run of it gives the module its cameras. A camera is an address and a port:
# one address behind a router that forwards a port per camera is as many cameras as ports.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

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
