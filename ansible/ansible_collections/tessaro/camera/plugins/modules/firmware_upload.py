#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: firmware_upload
short_description: Upload one firmware file to one network camera through tessaro-cli
version_added: 1.0.0
description:
  - Runs C(tessaro-cli) on the host that runs the task, usually the site's relay through
    C(delegate_to), to send one upload frame to one camera, and returns the camera's entry of
    tessaro-cli's report as the result.
  - The task is C(changed) when the frame was delivered; every other outcome fails it.
  - In check mode nothing is sent; see the notes.
author:
  - Tessaro developers (@tessaro)
extends_documentation_fragment:
  - tessaro.camera.upload_options
options:
  ip:
    description:
      - IPv4 address of the camera, A.B.C.D, as the relay reaches it.
    type: str
    required: true
  channel:
    description:
      - Channel text, read as hexadecimal as the camera expects (C("10") travels as 0x10).
    type: str
    default: "1"
  src:
    description:
      - Firmware file on the relay. Its path carries the model marker.
    type: path
    required: true
attributes:
  check_mode:
    support: full
    description: Builds the frame and probes the camera; sends no byte.
'''

EXAMPLES = r'''
- name: Put the firmware on this camera through the site's relay
  tessaro.camera.firmware_upload:
    ip: "{{ camera_ip }}"
    channel: "{{ channel }}"
    src: "/srv/firmware/{{ firmware }}"
    expect_sha256: "{{ firmware_sha256 | default(omit) }}"
    connect_timeout: 5
    connect_retries: 2
    report: "/var/lib/tessaro/reports/{{ inventory_hostname }}.json"
  delegate_to: "{{ relay }}"
  register: upload

- name: Show how fast it went
  ansible.builtin.debug:
    msg: "{{ upload.bytes_acknowledged }} bytes at {{ upload.throughput_mbps }} MB/s"
'''

RETURN = r'''
outcome:
  description:
    - What became of the camera. C(delivered) when every byte was acknowledged; otherwise
      C(connect-failed), C(refused-file) or C(lost), and the task fails.
    - In check mode C(reachable) (or C(connect-failed), C(refused-file)); nothing was sent.
  returned: when tessaro-cli got as far as a report or a dry run
  type: str
  sample: delivered
bytes_acknowledged:
  description: Bytes of the frame the camera's TCP acknowledged; null when nothing was sent.
  returned: when tessaro-cli wrote a report
  type: int
  sample: 300007
frame_bytes:
  description: Length of the whole upload frame in bytes.
  returned: when the file was read
  type: int
  sample: 300007
file_size:
  description: Size of the firmware file in bytes.
  returned: when tessaro-cli wrote a report
  type: int
  sample: 300000
sha256:
  description: SHA-256 of the firmware file, hex.
  returned: when the file was read
  type: str
  sample: 6a8f7376e78e0e376bac6c0487552cadf141501f2684634491b509d148fb5b45
frame_sha256:
  description: SHA-256 of the whole frame, hex, as the camera would receive it.
  returned: in check mode
  type: str
model_code:
  description: Model code recognised from the marker in the file's path.
  returned: when the file was read
  type: int
  sample: 1
channel_byte:
  description: The channel byte that travels in the frame.
  returned: when the channel was read
  type: int
  sample: 16
attempts:
  description: Connects tried.
  returned: when tessaro-cli wrote a report
  type: int
  sample: 1
throughput_mbps:
  description: Megabytes per second over the upload; null when nothing was sent.
  returned: when tessaro-cli wrote a report
  type: float
  sample: 11.2
connect_milliseconds:
  description: How long the probe's connect took.
  returned: in check mode, when the camera was reachable
  type: int
  sample: 3
started:
  description: When the upload started, UTC, ISO 8601.
  returned: when tessaro-cli wrote a report
  type: str
  sample: "2026-12-12T16:02:58.402Z"
finished:
  description: When the upload finished, UTC, ISO 8601.
  returned: when tessaro-cli wrote a report
  type: str
  sample: "2026-12-12T16:03:00.408Z"
message:
  description: The error or warning tessaro-cli gave, empty when there was none.
  returned: when tessaro-cli wrote a report
  type: str
  sample: Network connection is closed.
detail:
  description: tessaro-cli's one-line account of the upload.
  returned: when tessaro-cli wrote a report
  type: str
  sample: "delivered: 300007 bytes acknowledged by the camera"
ip:
  description: The camera's address, as given.
  returned: always
  type: str
channel:
  description: The channel text, as given.
  returned: always
  type: str
report:
  description: Where the JSON report was kept on the relay.
  returned: when I(report) was given and not in check mode
  type: str
rc:
  description: tessaro-cli's exit status (0 only when delivered).
  returned: when tessaro-cli ran
  type: int
  sample: 0
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.tessaro.camera.plugins.module_utils import tessaro_cli
from ansible_collections.tessaro.camera.plugins.module_utils.camera_checks import (
    check_camera,
)


def module_options():
    options = dict(
        ip=dict(type='str', required=True),
        channel=dict(type='str', default='1'),
        src=dict(type='path', required=True),
    )
    options.update(tessaro_cli.UPLOAD_OPTIONS)
    return options


def upload_command(executable, params, report_path):
    command = [executable, '--ip', params['ip'], '--channel', params['channel']]
    command += tessaro_cli.option_arguments(params, tessaro_cli.UPLOAD_OPTION_FLAGS)
    return command + ['--report', report_path, '--', params['src']]


def upload_result(params, rc, out, err, report):
    """The task's result and whether it failed, from tessaro-cli's exit status and report."""
    result = dict(ip=params['ip'], channel=params['channel'], rc=rc, changed=False)
    rows = tessaro_cli.report_cameras(report)
    if not rows:
        result.update(stdout=out, stderr=err)
        # Without a report only tessaro-cli's own account says whether the frame went out.
        result['changed'] = tessaro_cli.said_delivered(err)
        why = tessaro_cli.last_line(err) or tessaro_cli.exit_meaning(rc)
        return result, 'tessaro-cli left no report (%s): %s' % (tessaro_cli.exit_meaning(rc), why)
    row = rows[0]
    result.update(row)
    result['changed'] = row.get('outcome') == tessaro_cli.DELIVERED
    if rc == 0 and result['changed']:
        return result, None
    result.update(stdout=out, stderr=err)
    if result['changed']:
        return result, '%s: delivered, but %s' % (params['ip'], tessaro_cli.exit_meaning(rc))
    return result, tessaro_cli.failure_message(row)


def run_upload(module, executable):
    params = module.params
    report_path = tessaro_cli.report_path(module)
    rc, out, err = module.run_command(upload_command(executable, params, report_path))
    result, failure = upload_result(params, rc, out, err, tessaro_cli.read_report(report_path))
    tessaro_cli.finish(module, result, failure)


def run_check(module, executable):
    params = module.params
    row, failure = check_camera(module, executable, params['ip'], params['channel'],
                                params['src'])
    result = dict(changed=failure is None, ip=params['ip'], channel=params['channel'])
    result.update(row)
    if failure:
        result['changed'] = False
        module.fail_json(msg=failure, **result)
    module.exit_json(**result)


def main():
    module = AnsibleModule(argument_spec=module_options(), supports_check_mode=True)
    executable = tessaro_cli.find_executable(module)
    if module.check_mode:
        run_check(module, executable)
    run_upload(module, executable)


if __name__ == '__main__':
    main()
