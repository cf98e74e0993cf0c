# -*- coding: utf-8 -*-
# Check mode: what an upload would do, found out without sending a camera a byte. The frame
# is built by a dry run; the camera is probed with a connect that is closed at once. Both print
# their record with --json; a run that tessaro-cli refuses fails the task with its reason.
# A camera is its address and its port: a batch may hold one address on several ports.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.tessaro.camera.plugins.module_utils import fleet_list, tessaro_cli

# What a dry run tells about the frame, and what a probe tells about the camera.
FRAME_FIELDS = ('file', 'file_size', 'sha256', 'frame_bytes', 'frame_sha256', 'model_code',
                'channel_byte', 'outcome', 'message', 'detail')
PROBE_FIELDS = ('outcome', 'connect_milliseconds', 'attempts', 'message', 'detail', 'started',
                'finished')


def taken(row, names):
    return dict((name, row[name]) for name in names if name in row)


def frame_check(module, executable, camera, names):
    """The frame an upload to this camera would send: (row, failure or None). A camera of a
    batch file comes with its frame already built (batch_cameras)."""
    if 'frame' in camera:
        row = camera['frame']
        if row.get('outcome') == tessaro_cli.DRY_RUN:
            return row, None
        return row, tessaro_cli.failure_message(row)
    command = [executable, '--dry-run', '--channel', camera['channel']]
    command += tessaro_cli.option_arguments(module.params, (('expect_sha256', '--expect-sha256'),))
    row = dict(ip=camera['ip'], channel=camera['channel'], file=camera['file'])
    if 'port' in camera:
        # A camera of a batch, whose row names its own port (None: the run's).
        row['port'] = camera['port']
    rc, record, out, err = tessaro_cli.run_json(module, command + ['--', camera['file']], names,
                                                result=row)
    entries = tessaro_cli.record_cameras(record)
    if entries:
        row.update(taken(entries[0], FRAME_FIELDS))
    if row.get('outcome') == tessaro_cli.DRY_RUN:
        return row, None
    return row, tessaro_cli.failure_message(row)


def batch_cameras(module, executable, batch, names):
    """The cameras of a batch file on the relay as tessaro-cli reads it, each with the frame a
    dry run built for it. tessaro-cli checks the list first and refuses it naming the wrong
    line; the task fails with that reason."""
    command = [executable, '--dry-run', '--batch', batch]
    command += tessaro_cli.option_arguments(
        module.params, (('port', '--port'), ('expect_sha256', '--expect-sha256')))
    rc, record, out, err = tessaro_cli.run_json(module, command, names)
    cameras = []
    for entry in tessaro_cli.record_cameras(record, tessaro_cli.BATCH_RESULT_FIELDS):
        camera = dict((name, entry.get(name)) for name in ('ip', 'channel', 'file', 'port'))
        camera['frame'] = dict(camera, **taken(entry, FRAME_FIELDS))
        cameras.append(camera)
    return cameras


def probe(module, executable, target, names, result=None):
    """Connects to each camera of target (--ip A or --batch CSV, where a camera may have a port
    of its own) and closes at once; the record's entries by camera (address and port)."""
    command = [executable, '--probe'] + target
    command += tessaro_cli.option_arguments(module.params, tessaro_cli.PROBE_OPTION_FLAGS)
    rc, record, out, err = tessaro_cli.run_json(module, command, names, result=result)
    run_port = module.params['port']
    return dict((fleet_list.camera_key(entry, run_port), entry) for entry in
                tessaro_cli.record_cameras(record, tessaro_cli.BATCH_RESULT_FIELDS))


def merge_probe(row, probed):
    """Adds one camera's probe to its frame row: (row, failure or None)."""
    row = dict(row)
    if probed is None:
        row.update(outcome='not-started', detail='the probe has no entry for this camera')
        return row, tessaro_cli.failure_message(row)
    row.update(taken(probed, PROBE_FIELDS))
    if row.get('outcome') == tessaro_cli.REACHABLE:
        return row, None
    return row, tessaro_cli.failure_message(row)


def check_camera(module, executable, camera, names):
    """One camera in check mode: (row, failure or None)."""
    row, failure = frame_check(module, executable, camera, names)
    if failure:
        return row, failure
    probed = probe(module, executable, ['--ip', camera['ip']], names, result=row)
    return merge_probe(row, probed.get(fleet_list.camera_key(camera, module.params['port'])))


def check_fleet(module, executable, cameras, frame_names, probe_list, probe_names):
    """Every camera of a batch in check mode: (rows, failures). Files refused are not probed.

    frame_names(number) maps the options of camera number's dry run; probe_list(cameras)
    writes the batch file that the probe reads, so that each camera is probed on its own port.
    """
    rows, failures, to_probe = [], [], []
    for number, camera in enumerate(cameras, 1):
        row, failure = frame_check(module, executable, camera, frame_names(number))
        rows.append(row)
        if failure:
            failures.append(failure)
        else:
            to_probe.append(camera)
    if not to_probe:
        return rows, failures
    probed = probe(module, executable, ['--batch', probe_list(to_probe)], probe_names,
                   result=dict(cameras=rows))
    for index, row in enumerate(rows):
        if row.get('outcome') != tessaro_cli.DRY_RUN:
            continue
        rows[index], failure = merge_probe(
            row, probed.get(fleet_list.camera_key(row, module.params['port'])))
        if failure:
            failures.append(failure)
    return rows, failures
