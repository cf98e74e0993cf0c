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
    camera is its own host; within one batch, tessaro-cli runs I(jobs) cameras at once.
author:
  - Tessaro developers (@tessaro)
extends_documentation_fragment:
  - tessaro.camera.upload_options
options:
  cameras:
    description:
      - The cameras of the batch. Mutually exclusive with I(batch).
      - Each address once; tessaro-cli runs one upload per camera at a time.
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
  batch:
    description:
      - A batch file already on the relay, one camera per line C(ip,channel,file); a relative
        file is taken from the batch file's folder. Mutually exclusive with I(cameras).
    type: path
  jobs:
    description:
      - Cameras uploaded at once, 1 to 256. tessaro-cli's default is 4.
    type: int
attributes:
  check_mode:
    support: full
    description: Builds every frame and probes every camera; sends no byte.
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
      model_code, channel_byte, attempts, throughput_mbps, started, finished, message, detail).
    - In check mode, outcome is C(reachable), C(connect-failed) or C(refused-file), and a row
      has frame_sha256 and connect_milliseconds in place of bytes_acknowledged and
      throughput_mbps.
  returned: when tessaro-cli printed a record
  type: list
  elements: dict
  sample:
    - ip: 10.20.0.11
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
rc:
  description: tessaro-cli's exit status, the highest among the cameras.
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
    fleet_list, option_rules, tessaro_cli)
from ansible_collections.tessaro.camera.plugins.module_utils.camera_checks import (
    check_fleet,
)

CAMERA_OPTIONS = dict(
    ip=dict(type='str', required=True),
    # raw, so that an unquoted 10 or 0x10, which YAML reads as a number, can be refused.
    channel=dict(type='raw', default='1'),
    file=dict(type='path', required=True),
)


def module_options():
    options = dict(
        cameras=dict(type='list', elements='dict', options=CAMERA_OPTIONS),
        batch=dict(type='path'),
        jobs=dict(type='int'),
    )
    options.update(tessaro_cli.UPLOAD_OPTIONS)
    return options


def option_names(params):
    """tessaro-cli option -> this task's option, for tessaro-cli's refusals."""
    return {'--batch': 'batch' if params['batch'] else 'cameras', '--jobs': 'jobs'}


def batch_command(executable, params, batch_path):
    command = [executable, '--batch', batch_path]
    command += tessaro_cli.option_arguments(params, (('jobs', '--jobs'),))
    command += tessaro_cli.option_arguments(params, tessaro_cli.UPLOAD_OPTION_FLAGS)
    return command + tessaro_cli.report_arguments(params)


def fleet_result(rc, out, err, record):
    """The task's result and its failure, if any, from this batch's exit status and record."""
    rows = tessaro_cli.record_cameras(record)
    # Bytes may be on a camera after a lost upload too: the task changed it, and failed.
    result = dict(rc=rc, cameras=rows, summary=tessaro_cli.summarize(rows),
                  changed=any(row.get('outcome') in tessaro_cli.SENT_OUTCOMES for row in rows))
    if not rows:
        result.update(stdout=out, stderr=err)
        return result, "tessaro-cli's record holds no camera"
    missed = [row for row in rows if row.get('outcome') != tessaro_cli.DELIVERED]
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


def listed_cameras(module):
    """The task's cameras, and a label for each that messages name it by."""
    batch = module.params['batch']
    if batch:
        try:
            cameras = fleet_list.read_batch(batch)
        except (IOError, OSError, ValueError) as error:
            module.fail_json(msg='cannot read the batch file: %s' % error, changed=False)
        return cameras, ['%s line %d' % (batch, camera['line']) for camera in cameras]
    cameras = module.params['cameras']
    return cameras, ['camera %d' % number for number in range(1, len(cameras) + 1)]


def checked_cameras(module):
    """The task's cameras once everything tessaro-cli would refuse in them and in the options
    has been ruled out, with their labels; the same for a real run and check mode."""
    params = module.params
    cameras, labels = listed_cameras(module)
    for label, camera in zip(labels, cameras):
        option_rules.checked_channel(module, camera['channel'], label)
    inputs = [camera['file'] for camera in cameras] + ([params['batch']] if params['batch'] else [])
    problem = (None if params['batch'] else fleet_list.list_problem(cameras)) or (
        option_rules.camera_problem(cameras, labels)) or (
        option_rules.option_problem(params, inputs))
    if problem:
        module.fail_json(msg=problem, changed=False)
    return cameras, labels


def run_batch(module, executable, cameras):
    params = module.params
    batch_path = params['batch'] or fleet_list.write_batch(
        os.path.join(module.tmpdir, 'fleet.csv'), cameras)
    rc, record, out, err = tessaro_cli.run_json(
        module, batch_command(executable, params, batch_path), option_names(params))
    result, failure = fleet_result(rc, out, err, record)
    tessaro_cli.finish(module, result, failure)


def run_check(module, executable, cameras, labels):
    def frame_names(number):
        return {'--channel': '%s: channel' % labels[number - 1],
                'FILE': '%s: file' % labels[number - 1]}

    def probe_list(to_probe):
        return fleet_list.write_batch(os.path.join(module.tmpdir, 'probe.csv'), to_probe)

    rows, failures = check_fleet(module, executable, cameras, frame_names, probe_list,
                                 option_names(module.params))
    # The real batch would upload to every camera that is reachable, whatever the others do.
    result = dict(cameras=rows, summary=tessaro_cli.summarize(rows),
                  changed=any(row.get('outcome') == tessaro_cli.REACHABLE for row in rows))
    tessaro_cli.finish(module, result, fleet_failure(failures, len(rows)) if failures else None)


def main():
    module = AnsibleModule(argument_spec=module_options(), supports_check_mode=True,
                           mutually_exclusive=[('cameras', 'batch')],
                           required_one_of=[('cameras', 'batch')])
    cameras, labels = checked_cameras(module)
    executable = tessaro_cli.find_executable(module)
    if module.check_mode:
        run_check(module, executable, cameras, labels)
    run_batch(module, executable, cameras)


if __name__ == '__main__':
    main()
