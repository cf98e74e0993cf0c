# -*- coding: utf-8 -*-
# Shared by the modules that drive tessaro-cli on a relay host: the options every upload
# takes, the command lines, and the one JSON document (--json) each run prints, read as the
# task's result. The human lines on stderr are for people and are never read here.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

# Options that every upload takes, single or batch; the modules add their own.
UPLOAD_OPTIONS = dict(
    port=dict(type='int', default=8399),
    expect_sha256=dict(type='str'),
    connect_timeout=dict(type='float'),
    stall_timeout=dict(type='float'),
    send_buffer=dict(type='str'),
    connect_retries=dict(type='int'),
    retry_delay=dict(type='float'),
    max_rate=dict(type='str'),
    skip_delivered=dict(type='bool', default=False),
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
    ('retry_delay', '--retry-delay'),
    ('max_rate', '--max-rate'),
)

# The probe only connects, so only these of the upload options apply to it.
PROBE_OPTION_FLAGS = (
    ('port', '--port'),
    ('connect_timeout', '--connect-timeout'),
    ('connect_retries', '--retry'),
    ('retry_delay', '--retry-delay'),
)

# tessaro-cli option -> the module option a refusal of it names; each module adds its own
# (--ip, --channel, FILE, --batch, --jobs).
OPTION_NAMES = dict((flag, name) for name, flag in UPLOAD_OPTION_FLAGS)
OPTION_NAMES['--report'] = 'report'

# Record field -> module result field; the record names them as the JSON world does.
RESULT_FIELDS = (
    ('ip', 'ip'),
    ('channel', 'channel'),
    ('file', 'file'),
    ('outcome', 'outcome'),
    ('bytesAcknowledged', 'bytes_acknowledged'),
    ('frameBytes', 'frame_bytes'),
    ('fileSize', 'file_size'),
    ('sha256', 'sha256'),
    ('frameSha256', 'frame_sha256'),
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
# A batch's rows have the camera's own port too, as the record gives it: null for a camera on
# the run's port. A single camera is always on the run's port, so its result leaves it out.
BATCH_RESULT_FIELDS = RESULT_FIELDS[:1] + (('port', 'port'),) + RESULT_FIELDS[1:]

DELIVERED = 'delivered'
LOST = 'lost'
REACHABLE = 'reachable'
DRY_RUN = 'dry-run'
# Not sent again: the kept record says it was delivered with the same frame (skip_delivered).
SKIPPED = 'skipped'
# Outcomes after which bytes of the frame may be on the camera: the task changed something.
SENT_OUTCOMES = (DELIVERED, LOST)

# An older tessaro-cli refuses --json itself, as a usage error, before anything starts.
USAGE_ERROR = 2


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


def report_arguments(params):
    """--report when the task keeps a report; the result never comes from that file."""
    return ['--report', params['report']] if params.get('report') else []


def camera_result(entry, fields=RESULT_FIELDS):
    """One camera of a record as a module result, in snake_case; absent fields stay out."""
    return dict((result_name, entry[report_name])
                for report_name, result_name in fields if report_name in entry)


def record_cameras(record, fields=RESULT_FIELDS):
    return [camera_result(entry, fields) for entry in record.get('cameras') or []]


def json_document(text):
    """The one JSON document tessaro-cli printed with --json: a record or an error; else None."""
    try:
        document = json.loads(text or '')
    except ValueError:
        return None
    if isinstance(document, dict) and ('cameras' in document or 'error' in document):
        return document
    return None


def refusal_message(error, names):
    """tessaro-cli's reason for refusing the run, its option named as the task names it."""
    option = error.get('option')
    name = names.get(option, option)
    text = error.get('text') or 'refused'
    return '%s: %s' % (name, text) if name else text


def run_json(module, command, names, result=None):
    """Runs tessaro-cli with --json and returns (rc, record, stdout, stderr).

    A run refused before it had a record, or a tessaro-cli that printed no JSON document, fails
    the task here with the reason; `names` maps tessaro-cli's options to the module's, `result`
    is what the failed task returns besides.
    """
    rc, out, err = module.run_command([command[0], '--json'] + list(command[1:]))
    document = json_document(out)
    if document is not None and 'error' not in document:
        return rc, document, out, err
    failed = dict(result or {}, changed=False, stdout=out, stderr=err)
    if not module.check_mode:
        failed['rc'] = rc
    if document is None:
        # Only a run that ended without a record (killed, crashed) may have sent bytes first.
        failed['changed'] = not module.check_mode and rc != USAGE_ERROR
        module.fail_json(msg='%s printed no JSON document (exit status %d): these modules need a '
                             'tessaro-cli that has --json' % (command[0], rc), **failed)
    module.fail_json(msg=refusal_message(document['error'] or {}, dict(OPTION_NAMES, **names)),
                     **failed)


def failure_message(row):
    """What went wrong with one camera, for an operator reading the task's msg."""
    why = row.get('detail') or row.get('message') or ''
    camera = row.get('ip') or '?'
    if row.get('port') is not None:
        # One address may be several cameras, a port each.
        camera = '%s:%s' % (camera, row['port'])
    text = '%s: %s' % (camera, row.get('outcome', 'unknown'))
    return text + (': ' + why if why else '')


def summarize(rows):
    """How many cameras ended in each outcome, plus the total."""
    summary = dict(total=len(rows))
    for row in rows:
        outcome = row.get('outcome', 'unknown')
        summary[outcome] = summary.get(outcome, 0) + 1
    return summary


def finish(module, result, failure):
    """Ends the task with its result, naming the kept report; `failure`, when set, fails it."""
    if module.params['report'] and not module.check_mode:
        result['report'] = module.params['report']
    if failure:
        module.fail_json(msg=failure, **result)
    module.exit_json(**result)
