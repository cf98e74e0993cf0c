#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: fleet_upload
short_description: Upload firmware to every camera of a site in one tessaro-cli batch
version_added: 1.0.0
description:
  - Runs one C(tessaro-cli --batch --json) on the host that runs the task, usually the site's
    relay, for sites where one batch is simpler than one task per camera.
  - Returns one row per camera, from the record that this run printed, and a summary. The task
    is C(changed) when bytes may have reached any camera (C(delivered) or C(lost)), and fails
    when any camera was not delivered.
  - An option or camera that tessaro-cli would refuse fails the task before anything runs, in
    check mode too, with C(msg) naming the option (or the camera) and the reason.
  - Waves and failure limits belong to the play (C(serial), C(max_fail_percentage)) when each
    camera is its own host; within one batch, tessaro-cli runs I(jobs) cameras at once, and
    I(canary) and I(max_failed) give the batch a canary and a failure limit of its own.
  - A batch that halted itself (a canary not delivered, I(max_failed) reached) fails the task
    with the reason in C(msg); the rows still show every camera, those never started as
    C(not-started).
author:
  - Tessaro developers (@tessaro)
extends_documentation_fragment:
  - tessaro.camera.upload_options
  - ansible.builtin.action_common_attributes
options:
  cameras:
    description:
      - The cameras of the batch. One of I(cameras), I(batch) and I(retry_failed) is required.
      - Each camera once; tessaro-cli runs one upload per camera at a time. A camera is an
        address and a port, so one address on two ports (cameras behind one router that
        forwards a port to each) is two cameras.
    type: list
    elements: dict
    suboptions:
      ip:
        description: IPv4 address of the camera, A.B.C.D.
        type: str
        required: true
      channel:
        description:
          - Channel text, read as hexadecimal. Quote it; a number, which is what YAML makes of
            an unquoted C(10) or C(0x10), is refused.
          - The dialog offers C("1") to C("20") (1 to 32); another value is sent with a warning.
        type: raw
        default: "1"
      file:
        description: Firmware file on the relay, an absolute path; it carries the model marker.
        type: path
        required: true
      port:
        description:
          - The camera's own TCP port, 1 to 65535, a number or its decimal text, for a camera
            reached through a router address that forwards a port to each camera behind it.
          - Without it, the camera is on I(port).
        type: raw
  batch:
    description:
      - A batch file already on the relay, one camera per line C(ip,channel,file); a relative
        file is taken from the batch file's folder.
      - A fourth column, C(ip,channel,file,port), gives a camera its own port; a line without
        it, or with it empty, is on I(port).
      - tessaro-cli reads it, in normal and check mode, with a dry run that builds every
        camera's frame and connects to nothing; a line it refuses fails the task, naming the
        line.
    type: path
  retry_failed:
    description:
      - A report (or the journal C(REPORT.journal) of a run that did not finish) kept on the
        relay; runs again exactly its cameras that were not delivered, with the same files,
        channels and own ports (C(tessaro-cli --retry-failed)); a camera that had no port of its
        own is on I(port).
      - Cannot be the same file as I(report). Not with I(skip_delivered), which it already
        does by itself.
    type: path
  canary:
    description:
      - The first N cameras of the batch go first, alone; the others start only when all N
        were delivered. 0 to 1000000.
    type: int
  max_failed:
    description:
      - Start no further camera once this many cameras failed (C(connect-failed),
        C(refused-file), C(lost)), a count from 1 (C("3")) or a share of the batch from 1% to
        100% (C("10%")). The cameras already running finish.
    type: str
  jobs:
    description:
      - Cameras uploaded at once, 1 to 256. tessaro-cli's default is 4.
    type: int
attributes:
  check_mode:
    support: full
    details: Builds every frame and probes every camera; sends no byte.
  diff_mode:
    support: none
  platform:
    platforms: posix
'''

EXAMPLES = r'''
- name: Every camera of the site in one batch, two at a time
  tessaro.camera.fleet_upload:
    cameras:
      # Channels quoted: hex text, which YAML would otherwise read as numbers.
      - {ip: 10.20.0.11, channel: "1", file: /srv/firmware/R7Z42P_4.2.0.bin}
      - {ip: 10.20.0.12, channel: "1F", file: /srv/firmware/R7Z42P_4.2.0.bin}
    jobs: 2
    connect_timeout: 5
    report: /var/lib/tessaro/reports/site-north.json
  delegate_to: relay-north
  register: site

- name: Two cameras behind one router address, each on the port it forwards to the camera
  tessaro.camera.fleet_upload:
    cameras:
      - {ip: 203.0.113.7, port: 8401, channel: "1", file: /srv/firmware/R7Z42P_4.2.0.bin}
      - {ip: 203.0.113.7, port: 8402, channel: "1", file: /srv/firmware/R7Z42P_4.2.0.bin}
    report: /var/lib/tessaro/reports/site-east.json

- name: The site with one canary, stopping after two failed cameras
  tessaro.camera.fleet_upload:
    batch: /srv/firmware/fleet.csv
    canary: 1
    max_failed: "2"
    skip_delivered: true
    report: /var/lib/tessaro/reports/site-north.json

- name: A batch file that lives on the relay
  tessaro.camera.fleet_upload:
    batch: /srv/firmware/fleet.csv
    report: /var/lib/tessaro/reports/fleet.json
'''

RETURN = r'''
cameras:
  description:
    - One row per camera, the fields of M(tessaro.camera.firmware_upload)'s result
      (ip, channel, file, outcome, bytes_acknowledged, frame_bytes, file_size, sha256,
      model_code, channel_byte, attempts, throughput_mbps, started, finished, message, detail)
      and port.
    - port is the camera's own port, as I(cameras), the batch file or the kept report gave it;
      null for a camera on I(port).
    - In check mode, outcome is C(reachable), C(connect-failed) or C(refused-file), and a row
      has frame_sha256 and connect_milliseconds in place of bytes_acknowledged and
      throughput_mbps.
    - With I(skip_delivered), a camera not sent to again has outcome C(skipped) and the kept
      record's C(finished).
  returned: when tessaro-cli printed a record
  type: list
  elements: dict
  sample:
    - ip: 10.20.0.11
      port: null
      channel: "1"
      file: /srv/firmware/R7Z42P_4.2.0.bin
      outcome: delivered
      bytes_acknowledged: 300007
      frame_bytes: 300007
    - ip: 203.0.113.7
      port: 8401
      channel: "1"
      file: /srv/firmware/R7Z42P_4.2.0.bin
      outcome: delivered
      bytes_acknowledged: 300007
      frame_bytes: 300007
summary:
  description: How many cameras ended in each outcome, and C(total).
  returned: when tessaro-cli printed a record
  type: dict
  sample: {total: 3, delivered: 2, lost: 1}
report:
  description: Where the task asked tessaro-cli to keep its JSON report on the relay.
  returned: when I(report) was given and not in check mode
  type: str
  sample: /var/lib/tessaro/reports/site-north.json
halted:
  description: Why and when the batch halted itself (C(reason), C(at)); the task failed.
  returned: when the batch halted itself
  type: dict
  sample: {reason: the canary 10.20.0.11 was not delivered (connect-failed),
           at: "2026-12-13T01:37:32.111Z"}
rc:
  description: tessaro-cli's exit status, the highest among the cameras (8 when it halted).
  returned: when tessaro-cli ran the batch, not in check mode
  type: int
  sample: 0
stdout:
  description: The JSON document tessaro-cli printed, as text.
  returned: >-
    when the task failed after tessaro-cli ran the batch; in check mode, only when tessaro-cli
    refused the run or printed no JSON document
  type: str
stderr:
  description: tessaro-cli's lines for people (progress, errors, warnings).
  returned: >-
    when the task failed after tessaro-cli ran the batch; in check mode, only when tessaro-cli
    refused the run or printed no JSON document
  type: str
'''

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.tessaro.camera.plugins.module_utils import (
    fleet_list, kept_records, option_rules, tessaro_cli)
from ansible_collections.tessaro.camera.plugins.module_utils.camera_checks import (
    batch_cameras, check_fleet, frame_check,
)

CAMERA_OPTIONS = dict(
    ip=dict(type='str', required=True),
    # raw, so that an unquoted 10 or 0x10, which YAML reads as a number, can be refused.
    channel=dict(type='raw', default='1'),
    file=dict(type='path', required=True),
    # raw, so that a port that is no number is refused naming its camera, as any other is.
    port=dict(type='raw'),
)

# Module parameter -> tessaro-cli option, for what only a batch takes.
BATCH_OPTION_FLAGS = (('jobs', '--jobs'), ('canary', '--canary'), ('max_failed', '--max-failed'))


def module_options():
    options = dict(
        cameras=dict(type='list', elements='dict', options=CAMERA_OPTIONS),
        batch=dict(type='path'),
        retry_failed=dict(type='path'),
        jobs=dict(type='int'),
        canary=dict(type='int'),
        max_failed=dict(type='str'),
    )
    options.update(tessaro_cli.UPLOAD_OPTIONS)
    return options


def option_names(params):
    """tessaro-cli option -> this task's option, for tessaro-cli's refusals."""
    return {'--batch': 'batch' if params['batch'] else 'cameras', '--jobs': 'jobs',
            '--retry-failed': 'retry_failed', '--canary': 'canary',
            '--max-failed': 'max_failed'}


def batch_command(executable, params, batch_path):
    if batch_path is None:
        command = [executable, '--retry-failed', params['retry_failed']]
    else:
        command = [executable, '--batch', batch_path]
    command += tessaro_cli.option_arguments(params, BATCH_OPTION_FLAGS)
    command += tessaro_cli.option_arguments(params, tessaro_cli.UPLOAD_OPTION_FLAGS)
    return command + tessaro_cli.report_arguments(params)


def in_order(rows, order, run_port):
    """Rows in the order of the task's cameras (order: their addresses and ports), which skipped
    cameras would otherwise leave."""
    position = dict((key, index) for index, key in enumerate(order))
    return sorted(rows, key=lambda row: position.get(fleet_list.camera_key(row, run_port),
                                                     len(position)))


def fleet_result(rc, out, err, record, run_port, skipped=(), order=()):
    """The task's result and its failure, if any, from this batch's exit status and record;
    skipped are the rows of cameras that skip_delivered did not send to."""
    sent = tessaro_cli.record_cameras(record, tessaro_cli.BATCH_RESULT_FIELDS)
    rows = in_order(list(skipped) + sent, order, run_port)
    # Bytes may be on a camera after a lost upload too: the task changed it, and failed.
    result = dict(rc=rc, cameras=rows, summary=tessaro_cli.summarize(rows),
                  changed=any(row.get('outcome') in tessaro_cli.SENT_OUTCOMES for row in rows))
    halted = record.get('halted')
    if halted:
        result.update(halted=halted, stdout=out, stderr=err)
        missed = [row for row in sent if row.get('outcome') != tessaro_cli.DELIVERED]
        return result, 'the batch halted: %s; %s' % (
            halted.get('reason') or 'no reason given', fleet_failure(missed, len(rows)))
    if not sent:
        result.update(stdout=out, stderr=err)
        return result, "tessaro-cli's record holds no camera"
    missed = [row for row in sent if row.get('outcome') != tessaro_cli.DELIVERED]
    if missed:
        result.update(stdout=out, stderr=err)
        return result, fleet_failure(missed, len(rows))
    if rc != 0:
        result.update(stdout=out, stderr=err)
        return result, ('every camera delivered, but tessaro-cli exited with status %d; stderr '
                        'says why' % rc)
    return result, None


def fleet_failure(failures, total):
    return '%d of %d cameras not delivered: %s' % (len(failures), total, '; '.join(
        failure if isinstance(failure, str) else tessaro_cli.failure_message(failure)
        for failure in failures))


def listed_cameras(module, executable):
    """The task's cameras, and a label for each that messages name it by."""
    params = module.params
    kept = params['retry_failed']
    if kept:
        try:
            cameras = kept_records.not_delivered(kept)
        except ValueError as error:
            module.fail_json(msg='retry_failed: %s' % error, changed=False)
        return cameras, ['%s camera %s' % (kept, fleet_list.camera_name(
            camera, params['port'])) for camera in cameras]
    batch = params['batch']
    if batch:
        cameras = batch_cameras(module, executable, batch, option_names(params))
        return cameras, ['%s camera %s' % (batch, fleet_list.camera_name(
            camera, params['port'])) for camera in cameras]
    cameras = params['cameras']
    return cameras, ['camera %d' % number for number in range(1, len(cameras) + 1)]


def checked_cameras(module, executable):
    """The task's cameras once everything tessaro-cli would refuse in them and in the options
    has been ruled out, with their labels; the same for a real run and check mode. The options
    come first: a batch file is read by tessaro-cli, which is then given only good ones. The
    report is checked once the inputs it must not replace are known."""
    params = module.params
    sources = [path for path in (params['batch'], params['retry_failed']) if path]
    problem = option_rules.option_problem(dict(params, report=None))
    if problem:
        module.fail_json(msg=problem, changed=False)
    cameras, labels = listed_cameras(module, executable)
    for label, camera in zip(labels, cameras):
        option_rules.checked_channel(module, camera['channel'], label)
    inputs = [camera['file'] for camera in cameras] + sources
    problem = (None if params['batch'] or params['retry_failed'] else fleet_list.list_problem(
        cameras)) or option_rules.camera_problem(cameras, labels, params['port']) or (
        option_rules.option_problem(params, inputs))
    if problem:
        module.fail_json(msg=problem, changed=False)
    for camera in cameras:
        # A number from here on, as the port column and the record have it; None: the run's.
        camera['port'] = option_rules.camera_port(camera.get('port'))
    return cameras, labels


def skip_delivered(module, executable, cameras, labels):
    """(skipped rows, cameras to send to, their labels): a camera whose kept record says it got
    this very frame on its port is not sent to again."""
    params = module.params
    kept = kept_records.kept_entries(params['report'])
    skipped, to_send, to_send_labels = [], [], []
    for label, camera in zip(labels, cameras):
        names = {'--channel': '%s: channel' % label, 'FILE': '%s: file' % label}
        frame, failure = frame_check(module, executable, camera, names)
        entry = None if failure else kept_records.delivered_entry(kept, camera, frame,
                                                                  params['port'])
        if entry:
            skipped.append(kept_records.skipped_row(camera, frame, entry, params['report']))
        else:
            to_send.append(camera)
            to_send_labels.append(label)
    return skipped, to_send, to_send_labels


def run_batch(module, executable, cameras, skipped=(), order=()):
    params = module.params
    if params['retry_failed']:
        batch_path = None
    elif params['batch'] and not skipped:
        batch_path = params['batch']
    else:
        batch_path = fleet_list.write_batch(os.path.join(module.tmpdir, 'fleet.csv'), cameras)
    if params['report']:
        # Neither record holds the run's port, and the report of this run will not hold the
        # cameras skipped now: REPORT.kept.json keeps both for the next skip_delivered.
        kept_records.write_kept(module, params['report'], params['port'], skipped)
    rc, record, out, err = tessaro_cli.run_json(
        module, batch_command(executable, params, batch_path), option_names(params),
        result=dict(cameras=list(skipped)) if skipped else None)
    result, failure = fleet_result(rc, out, err, record, params['port'], skipped, order)
    tessaro_cli.finish(module, result, failure)


def run_check(module, executable, cameras, labels, skipped=(), order=()):
    def frame_names(number):
        return {'--channel': '%s: channel' % labels[number - 1],
                'FILE': '%s: file' % labels[number - 1]}

    def probe_list(to_probe):
        return fleet_list.write_batch(os.path.join(module.tmpdir, 'probe.csv'), to_probe)

    rows, failures = check_fleet(module, executable, cameras, frame_names, probe_list,
                                 option_names(module.params)) if cameras else ([], [])
    rows = in_order(list(skipped) + rows, order, module.params['port'])
    # The real batch would upload to every camera that is reachable, whatever the others do.
    result = dict(cameras=rows, summary=tessaro_cli.summarize(rows),
                  changed=any(row.get('outcome') == tessaro_cli.REACHABLE for row in rows))
    tessaro_cli.finish(module, result, fleet_failure(failures, len(rows)) if failures else None)


def main():
    module = AnsibleModule(argument_spec=module_options(), supports_check_mode=True,
                           mutually_exclusive=[('cameras', 'batch', 'retry_failed'),
                                               ('retry_failed', 'skip_delivered')],
                           required_one_of=[('cameras', 'batch', 'retry_failed')],
                           required_if=[('skip_delivered', True, ('report',))])
    executable = tessaro_cli.find_executable(module)
    cameras, labels = checked_cameras(module, executable)
    run_port = module.params['port']
    skipped, order = [], [fleet_list.camera_key(camera, run_port) for camera in cameras]
    if module.params['retry_failed'] and not cameras:
        # Every camera of the kept record was delivered: nothing to run again.
        tessaro_cli.finish(module, dict(changed=False, cameras=[],
                                        summary=tessaro_cli.summarize([])), None)
    if module.params['skip_delivered']:
        skipped, cameras, labels = skip_delivered(module, executable, cameras, labels)
        if not cameras:
            rows = in_order(skipped, order, run_port)
            tessaro_cli.finish(module, dict(changed=False, cameras=rows,
                                            summary=tessaro_cli.summarize(rows)), None)
    if module.check_mode:
        run_check(module, executable, cameras, labels, skipped, order)
    run_batch(module, executable, cameras, skipped, order)


if __name__ == '__main__':
    main()
