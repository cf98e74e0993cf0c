# -*- coding: utf-8 -*-
# Check mode: what an upload would do, found out without sending a camera a byte. The frame
# is built by a dry run; the camera is probed with a connect that is closed at once.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.tessaro.camera.plugins.module_utils import tessaro_cli

REFUSED_FILE = 'refused-file'
CONNECT_FAILED = 'connect-failed'


def frame_check(module, executable, ip, channel, path):
    """The frame an upload to this camera would send, or a refused-file row and why."""
    rc, frame, err = tessaro_cli.dry_run(module, executable, channel, path)
    row = dict(ip=ip, channel=channel, file=path)
    row.update(frame)
    if rc == 0:
        return row, None
    row.update(outcome=REFUSED_FILE, detail=tessaro_cli.last_line(err))
    return row, tessaro_cli.failure_message(row)


def probe(module, executable, target):
    """Connects to each camera of target (--ip A or --batch CSV) and closes at once.

    Returns (rc, rows, stderr); rows come from the probe's report.
    """
    report_path = '%s/probe.json' % module.tmpdir
    command = [executable, '--probe'] + target
    command += tessaro_cli.option_arguments(module.params, tessaro_cli.PROBE_OPTION_FLAGS)
    rc, out, err = module.run_command(command + ['--report', report_path])
    if rc == 2 and tessaro_cli.unsupported_option(err, '--probe'):
        module.fail_json(msg='check mode needs a tessaro-cli with --probe; %s has none' % executable,
                         changed=False, rc=rc, stderr=err)
    return rc, tessaro_cli.report_cameras(tessaro_cli.read_report(report_path)), err


def merge_probe(row, probed, rc, err):
    """Adds one camera's probe to its frame row; the failure, if the camera is not reachable."""
    row = dict(row)
    if probed is None:
        row.update(outcome=CONNECT_FAILED, rc=rc,
                   detail=tessaro_cli.last_line(err) or tessaro_cli.exit_meaning(rc))
        return row, tessaro_cli.failure_message(row)
    for name in ('outcome', 'connect_milliseconds', 'attempts', 'message', 'detail'):
        if name in probed:
            row[name] = probed[name]
    if row.get('outcome') == tessaro_cli.REACHABLE:
        return row, None
    return row, tessaro_cli.failure_message(row)


def check_camera(module, executable, ip, channel, path):
    """One camera in check mode: (row, failure or None)."""
    row, failure = frame_check(module, executable, ip, channel, path)
    if failure:
        return row, failure
    rc, probed, err = probe(module, executable, ['--ip', ip])
    return merge_probe(row, probed[0] if probed else None, rc, err)


def check_fleet(module, executable, cameras, csv_path):
    """Every camera of a batch in check mode: (rows, failures). Files refused are not probed."""
    rows, failures, to_probe = [], [], []
    for camera in cameras:
        row, failure = frame_check(module, executable, camera['ip'], camera['channel'],
                                   camera['file'])
        rows.append(row)
        if failure:
            failures.append(failure)
        else:
            to_probe.append(camera)
    if not to_probe:
        return rows, failures
    rc, probed, err = probe(module, executable, ['--batch', csv_path(to_probe)])
    by_ip = dict((entry.get('ip'), entry) for entry in probed)
    for index, row in enumerate(rows):
        if row.get('outcome') == REFUSED_FILE:
            continue
        rows[index], failure = merge_probe(row, by_ip.get(row['ip']), rc, err)
        if failure:
            failures.append(failure)
    return rows, failures
