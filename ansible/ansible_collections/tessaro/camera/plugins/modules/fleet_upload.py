#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: fleet_upload
short_description: Upload firmware to every camera of a site in one tessaro-cli batch
version_added: 1.0.0
description:
  - Runs one C(tessaro-cli --batch) on the host that runs the task, usually the site's relay,
    for sites where one batch is simpler than one task per camera.
  - Returns one row per camera and a summary. The task is C(changed) when any camera was
    delivered, and fails when any camera was not.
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
    type: list
    elements: dict
    suboptions:
      ip:
        description: IPv4 address of the camera, A.B.C.D.
        type: str
        required: true
      channel:
        description: Channel text, read as hexadecimal.
        type: str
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
      - Cameras uploaded at once. tessaro-cli's default is 4.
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
      - {ip: 10.20.0.11, channel: "1", file: /srv/firmware/R7Z42P_4.2.bin}
      - {ip: 10.20.0.12, channel: "2", file: /srv/firmware/R7Z42P_4.2.bin}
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
      (ip, channel, file, outcome, bytes_acknowledged, frame_bytes, sha256, model_code,
      channel_byte, attempts, throughput_mbps, started, finished, message, detail).
    - In check mode, outcome is C(reachable), C(connect-failed) or C(refused-file).
  returned: when tessaro-cli got as far as a report, or in check mode
  type: list
  elements: dict
  sample:
    - ip: 10.20.0.11
      channel: "1"
      outcome: delivered
      bytes_acknowledged: 300007
      frame_bytes: 300007
summary:
  description: How many cameras ended in each outcome, and C(total).
  returned: when tessaro-cli got as far as a report, or in check mode
  type: dict
  sample: {total: 3, delivered: 2, lost: 1}
report:
  description: Where the JSON report was kept on the relay.
  returned: when I(report) was given and not in check mode
  type: str
rc:
  description: tessaro-cli's exit status, the highest among the cameras.
  returned: when tessaro-cli ran the batch
  type: int
  sample: 0
'''

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.tessaro.camera.plugins.module_utils import tessaro_cli
from ansible_collections.tessaro.camera.plugins.module_utils import fleet_list
from ansible_collections.tessaro.camera.plugins.module_utils.camera_checks import (
    check_fleet,
)

CAMERA_OPTIONS = dict(
    ip=dict(type='str', required=True),
    channel=dict(type='str', default='1'),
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


def batch_command(executable, params, batch_path, report_path):
    command = [executable, '--batch', batch_path]
    command += tessaro_cli.option_arguments(params, (('jobs', '--jobs'),))
    command += tessaro_cli.option_arguments(params, tessaro_cli.UPLOAD_OPTION_FLAGS)
    return command + ['--report', report_path]


def fleet_result(rc, out, err, report):
    """The task's result and its failure, if any, from the batch's exit status and report."""
    rows = tessaro_cli.report_cameras(report)
    result = dict(rc=rc, cameras=rows, summary=tessaro_cli.summarize(rows),
                  changed=any(row.get('outcome') == tessaro_cli.DELIVERED for row in rows))
    if not rows:
        result.update(stdout=out, stderr=err)
        why = tessaro_cli.last_line(err) or tessaro_cli.exit_meaning(rc)
        return result, 'tessaro-cli left no report (%s): %s' % (tessaro_cli.exit_meaning(rc), why)
    missed = [row for row in rows if row.get('outcome') != tessaro_cli.DELIVERED]
    if missed:
        result.update(stdout=out, stderr=err)
        return result, fleet_failure(missed, len(rows))
    if rc != 0:
        result.update(stdout=out, stderr=err)
        return result, 'every camera delivered, but %s' % tessaro_cli.exit_meaning(rc)
    return result, None


def fleet_failure(failures, total):
    return '%d of %d cameras not delivered: %s' % (len(failures), total, '; '.join(
        failure if isinstance(failure, str) else tessaro_cli.failure_message(failure)
        for failure in failures))


def listed_cameras(module):
    """The task's cameras, and a batch file that holds them."""
    if module.params['batch']:
        try:
            return fleet_list.read_batch(module.params['batch']), module.params['batch']
        except (IOError, OSError, ValueError) as error:
            module.fail_json(msg='cannot read the batch file: %s' % error)
    cameras = module.params['cameras']
    problem = fleet_list.list_problem(cameras)
    if problem:
        module.fail_json(msg=problem)
    return cameras, fleet_list.write_batch(os.path.join(module.tmpdir, 'fleet.csv'), cameras)


def run_batch(module, executable, batch_path):
    params = module.params
    report_path = tessaro_cli.report_path(module)
    command = batch_command(executable, params, batch_path, report_path)
    rc, out, err = module.run_command(command)
    result, failure = fleet_result(rc, out, err, tessaro_cli.read_report(report_path))
    tessaro_cli.finish(module, result, failure)


def run_check(module, executable, cameras):
    def probe_list(to_probe):
        return fleet_list.write_batch(os.path.join(module.tmpdir, 'probe.csv'), to_probe)

    rows, failures = check_fleet(module, executable, cameras, probe_list)
    result = dict(cameras=rows, summary=tessaro_cli.summarize(rows),
                  changed=not failures and bool(rows))
    if failures:
        module.fail_json(msg=fleet_failure(failures, len(rows)), **result)
    module.exit_json(**result)


def main():
    module = AnsibleModule(argument_spec=module_options(), supports_check_mode=True,
                           mutually_exclusive=[('cameras', 'batch')],
                           required_one_of=[('cameras', 'batch')])
    executable = tessaro_cli.find_executable(module)
    cameras, batch_path = listed_cameras(module)
    if module.check_mode:
        run_check(module, executable, cameras)
    run_batch(module, executable, batch_path)


if __name__ == '__main__':
    main()
