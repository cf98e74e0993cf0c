# -*- coding: utf-8 -*-
# Shared by the modules that drive tessaro-cli on a relay host: the options every upload
# takes, the command lines, and the report read back as a module result.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

# Options that every upload takes, single or batch; the modules add their own.
UPLOAD_OPTIONS = dict(
    port=dict(type='int', default=8399),
    expect_sha256=dict(type='str'),
    connect_timeout=dict(type='float'),
    stall_timeout=dict(type='float'),
    send_buffer=dict(type='str'),
    connect_retries=dict(type='int'),
    executable=dict(type='path'),
    report=dict(type='path'),
)

# Module parameter -> tessaro-cli option, in the order they go on the command line.
UPLOAD_OPTION_FLAGS = (
    ('port', '--port'),
    ('expect_sha256', '--expect-sha256'),
    ('connect_timeout', '--connect-timeout'),
    ('stall_timeout', '--stall-timeout'),
    ('send_buffer', '--send-buffer'),
    ('connect_retries', '--retry'),
)

# The probe only connects, so only these of the upload options apply to it.
PROBE_OPTION_FLAGS = (
    ('port', '--port'),
    ('connect_timeout', '--connect-timeout'),
    ('connect_retries', '--retry'),
)

# Report field -> module result field; the report names them as the JSON world does.
RESULT_FIELDS = (
    ('ip', 'ip'),
    ('channel', 'channel'),
    ('file', 'file'),
    ('outcome', 'outcome'),
    ('bytesAcknowledged', 'bytes_acknowledged'),
    ('frameBytes', 'frame_bytes'),
    ('fileSize', 'file_size'),
    ('sha256', 'sha256'),
    ('modelCode', 'model_code'),
    ('channelByte', 'channel_byte'),
    ('attempts', 'attempts'),
    ('throughputMBps', 'throughput_mbps'),
    ('connectMilliseconds', 'connect_milliseconds'),
    ('started', 'started'),
    ('finished', 'finished'),
    ('message', 'message'),
    ('detail', 'detail'),
)

DELIVERED = 'delivered'
REACHABLE = 'reachable'

# What tessaro-cli's exit statuses mean, for a message when it left no report behind.
EXIT_MEANINGS = {
    2: 'usage error, or a malformed batch or report file',
    3: 'could not connect to the camera',
    4: 'channel or firmware file refused or unreadable, or not the expected SHA-256',
    5: 'connection lost part-way',
    6: 'the report file could not be written',
    130: 'interrupted',
}

# Lines of a dry run -> result field, with how to read the value.
DRY_RUN_LINES = (
    ('model code:', 'model_code', int),
    ('channel byte:', 'channel_byte', lambda text: int(text, 16)),
    ('frame length:', 'frame_bytes', lambda text: int(text.split()[0])),
    ('file sha256:', 'sha256', str),
    ('frame sha256:', 'frame_sha256', str),
)


def find_executable(module):
    """The tessaro-cli to run: the one named by the task, else the first on PATH."""
    if module.params.get('executable'):
        return module.params['executable']
    return module.get_bin_path('tessaro-cli', required=True)


def option_arguments(params, flags):
    """Command-line options for the parameters the task set; unset ones keep the CLI's defaults."""
    arguments = []
    for name, flag in flags:
        value = params.get(name)
        if value is None:
            continue
        arguments += [flag, str(value)]
    return arguments


def camera_result(entry):
    """One camera of a report as a module result, in snake_case; absent fields stay out."""
    return dict((result_name, entry[report_name])
                for report_name, result_name in RESULT_FIELDS if report_name in entry)


def read_report(path):
    """The report's JSON, or None when tessaro-cli left none (usage error, interrupted)."""
    if not os.path.exists(path):
        return None
    try:
        with open(path) as report:
            return json.load(report)
    except ValueError:
        return None


def report_cameras(report):
    return [camera_result(entry) for entry in (report or {}).get('cameras', [])]


def parse_dry_run(text):
    """The frame a dry run describes: model code, channel byte, length and hashes."""
    frame = {}
    for line in text.splitlines():
        stripped = line.strip()
        for prefix, name, read in DRY_RUN_LINES:
            if stripped.startswith(prefix):
                try:
                    frame[name] = read(stripped[len(prefix):].strip())
                except ValueError:
                    pass
    return frame


def exit_meaning(rc):
    return EXIT_MEANINGS.get(rc, 'exit status %d' % rc)


def last_line(text):
    lines = [line for line in (text or '').splitlines() if line.strip()]
    return lines[-1].strip() if lines else ''


def said_delivered(text):
    """True when tessaro-cli's output says the frame was delivered."""
    return any(line.startswith('delivered:') for line in (text or '').splitlines())


def failure_message(row):
    """What went wrong with one camera, for an operator reading the task's msg."""
    why = row.get('detail') or row.get('message') or ''
    text = '%s: %s' % (row.get('ip', '?'), row.get('outcome', 'unknown'))
    return text + (': ' + why if why else '')


def summarize(rows):
    """How many cameras ended in each outcome, plus the total."""
    summary = dict(total=len(rows))
    for row in rows:
        outcome = row.get('outcome', 'unknown')
        summary[outcome] = summary.get(outcome, 0) + 1
    return summary


def dry_run(module, executable, channel, path):
    """Builds the frame as an upload would, connecting to nothing. Returns (rc, frame, stderr)."""
    command = [executable, '--dry-run', '--channel', channel]
    command += option_arguments(module.params, (('expect_sha256', '--expect-sha256'),))
    rc, out, err = module.run_command(command + ['--', path])
    return rc, parse_dry_run(out), err


def unsupported_option(err, option):
    """True when tessaro-cli refused the option as unknown: it is older than the option."""
    return option in (err or '') and 'not expected' in (err or '')


def report_path(module):
    """Where tessaro-cli writes its report: the path asked for, else the module's own temporary
    folder, which Ansible removes after the task."""
    return module.params['report'] or os.path.join(module.tmpdir, 'report.json')


def finish(module, result, failure):
    """Ends the task with its result, naming the kept report; `failure`, when set, fails it."""
    if module.params['report']:
        result['report'] = module.params['report']
    if failure:
        module.fail_json(msg=failure, **result)
    module.exit_json(**result)
