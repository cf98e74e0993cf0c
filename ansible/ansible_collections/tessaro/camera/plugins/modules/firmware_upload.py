#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: firmware_upload
short_description: Upload one firmware file to one network camera through tessaro-cli
version_added: 1.0.0
description:
  - Runs C(tessaro-cli --json) on the host that runs the task, usually the site's relay through
    C(delegate_to), to send one upload frame to one camera, and returns the camera's entry of
    the record that this run printed as the result.
  - The task is C(changed) when bytes of the frame may have reached the camera (C(delivered),
    C(lost)); every outcome but C(delivered) fails it.
  - An option that tessaro-cli would refuse fails the task before anything runs, in check mode
    too, with C(msg) naming the option and the reason.
  - In check mode nothing is sent; see the notes.
author:
  - Tessaro developers (@tessaro)
extends_documentation_fragment:
  - tessaro.camera.upload_options
  - ansible.builtin.action_common_attributes
options:
  ip:
    description:
      - IPv4 address of the camera, A.B.C.D, as the relay reaches it.
    type: str
    required: true
  channel:
    description:
      - Channel text, read as hexadecimal as the camera expects (C("10") travels as 0x10).
      - Quote it. YAML reads an unquoted C(10) or C(0x10) as a number, whose hex text cannot be
        told back from it, so a number is refused.
      - The dialog offers C("1") to C("20") (1 to 32); another value is sent with a warning.
    type: raw
    default: "1"
  src:
    description:
      - Firmware file on the relay. Its path carries the model marker.
    type: path
    required: true
attributes:
  check_mode:
    support: full
    details: Builds the frame and probes the camera; sends no byte.
  diff_mode:
    support: none
  platform:
    platforms: posix
'''

EXAMPLES = r'''
- name: Put the firmware on this camera through the site's relay
  tessaro.camera.firmware_upload:
    ip: "{{ camera_ip }}"
    channel: "10"  # quoted: hex text, which YAML would otherwise read as the number 10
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
  when: upload.outcome == 'delivered'
'''

RETURN = r'''
outcome:
  description:
    - What became of the camera. C(delivered) when every byte was acknowledged; otherwise
      C(connect-failed), C(refused-file) or C(lost), and the task fails.
    - In check mode C(reachable) (or C(connect-failed), C(refused-file)); nothing was sent.
    - C(skipped) with I(skip_delivered) when the kept record says the camera got this file on
      this channel and port; nothing was sent, and C(finished) is the record's.
  returned: when tessaro-cli printed a record
  type: str
  sample: delivered
file:
  description: The firmware file, absolute, as tessaro-cli read it.
  returned: when tessaro-cli printed a record
  type: str
  sample: /srv/firmware/R7Z42P_4.2.0.bin
bytes_acknowledged:
  description: Bytes of the frame the camera's TCP acknowledged; null when nothing was sent.
  returned: when tessaro-cli ran the upload (not in check mode)
  type: int
  sample: 300007
frame_bytes:
  description: Length of the whole upload frame in bytes; null when the file was refused.
  returned: when tessaro-cli printed a record
  type: int
  sample: 300007
file_size:
  description: Size of the firmware file in bytes; null when it was not read.
  returned: when tessaro-cli printed a record
  type: int
  sample: 300000
sha256:
  description: SHA-256 of the firmware file, hex; null when it was not read.
  returned: when tessaro-cli printed a record
  type: str
  sample: 6a8f7376e78e0e376bac6c0487552cadf141501f2684634491b509d148fb5b45
frame_sha256:
  description: SHA-256 of the whole frame, hex, as the camera would receive it.
  returned: in check mode, when the frame was built
  type: str
  sample: 3fb55a6036b1a0f0425c3fae284827f8ca50bcbbf21f9870a44105ae0f66a4dc
model_code:
  description: Model code recognised from the marker in the file's path; null when none was.
  returned: when tessaro-cli printed a record
  type: int
  sample: 1
channel_byte:
  description: The channel byte that travels in the frame; null when the channel was refused.
  returned: when tessaro-cli printed a record
  type: int
  sample: 16
attempts:
  description: Connects tried.
  returned: when tessaro-cli printed a record
  type: int
  sample: 1
throughput_mbps:
  description: Megabytes per second over the upload; null when nothing was sent.
  returned: when tessaro-cli ran the upload (not in check mode)
  type: float
  sample: 11.2
connect_milliseconds:
  description: How long the probe's connect took, in milliseconds.
  returned: in check mode, when the camera was probed
  type: float
  sample: 1.114
started:
  description: When the upload (in check mode, the probe) started, UTC, ISO 8601.
  returned: when tessaro-cli printed a record
  type: str
  sample: "2026-12-12T16:02:58.402Z"
finished:
  description: When the upload (in check mode, the probe) finished, UTC, ISO 8601.
  returned: when tessaro-cli printed a record
  type: str
  sample: "2026-12-12T16:03:00.408Z"
message:
  description: The error or warning the dialog would have shown, empty when there was none.
  returned: when tessaro-cli printed a record
  type: str
  sample: Network connection is closed.
detail:
  description: tessaro-cli's one-line account of the upload (in check mode, of the probe).
  returned: when tessaro-cli printed a record
  type: str
  sample: "delivered: 300007 bytes acknowledged by the camera"
ip:
  description: The camera's address, as given.
  returned: always
  type: str
  sample: 10.20.0.11
channel:
  description: The channel text, as given.
  returned: always
  type: str
  sample: "10"
report:
  description: Where the task asked tessaro-cli to keep its JSON report on the relay.
  returned: when I(report) was given and not in check mode
  type: str
  sample: /var/lib/tessaro/reports/north-gate.json
rc:
  description: tessaro-cli's exit status (0 only when delivered).
  returned: when tessaro-cli ran, not in check mode
  type: int
  sample: 0
stdout:
  description: The JSON document tessaro-cli printed, as text.
  returned: >-
    when the task failed after tessaro-cli ran; in check mode, only when tessaro-cli refused
    the run or printed no JSON document
  type: str
stderr:
  description: tessaro-cli's lines for people (progress, errors, warnings).
  returned: >-
    when the task failed after tessaro-cli ran; in check mode, only when tessaro-cli refused
    the run or printed no JSON document
  type: str
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.tessaro.camera.plugins.module_utils import (
    kept_records, option_rules, tessaro_cli)
from ansible_collections.tessaro.camera.plugins.module_utils.camera_checks import (
    check_camera, frame_check,
)

# tessaro-cli option -> this module's option, for tessaro-cli's refusals.
OPTION_NAMES = {'--ip': 'ip', '--channel': 'channel', 'FILE': 'src'}


def module_options():
    options = dict(
        ip=dict(type='str', required=True),
        # raw, so that an unquoted 10 or 0x10, which YAML reads as a number, can be refused.
        channel=dict(type='raw', default='1'),
        src=dict(type='path', required=True),
    )
    options.update(tessaro_cli.UPLOAD_OPTIONS)
    return options


def upload_command(executable, params):
    command = [executable, '--ip', params['ip'], '--channel', params['channel']]
    command += tessaro_cli.option_arguments(params, tessaro_cli.UPLOAD_OPTION_FLAGS)
    return command + tessaro_cli.report_arguments(params) + ['--', params['src']]


def upload_result(params, rc, out, err, record):
    """The task's result and its failure, if any, from this run's exit status and record."""
    result = dict(ip=params['ip'], channel=params['channel'], rc=rc, changed=False)
    rows = tessaro_cli.record_cameras(record)
    if not rows:
        result.update(stdout=out, stderr=err)
        return result, "tessaro-cli's record holds no camera"
    row = rows[0]
    result.update(row)
    # Bytes may be on the camera after a lost upload too: the task changed it, and failed.
    result['changed'] = row.get('outcome') in tessaro_cli.SENT_OUTCOMES
    if rc == 0 and row.get('outcome') == tessaro_cli.DELIVERED:
        return result, None
    result.update(stdout=out, stderr=err)
    if row.get('outcome') == tessaro_cli.DELIVERED:
        return result, '%s: delivered, but tessaro-cli exited with status %d; stderr says why' % (
            params['ip'], rc)
    return result, tessaro_cli.failure_message(row)


def skip_if_delivered(module, executable):
    """Ends the task, ok and unchanged, when the kept record says this camera already got this
    frame; otherwise returns, and the upload (or its check) goes ahead."""
    params = module.params
    camera = dict(ip=params['ip'], channel=params['channel'], file=params['src'])
    frame, failure = frame_check(module, executable, camera, OPTION_NAMES)
    if failure:
        # The upload refuses the file as well, and says so in its own result.
        return
    entry = kept_records.delivered_entry(kept_records.kept_entries(params['report']), camera,
                                         frame, params['port'])
    if entry:
        result = dict(changed=False)
        result.update(kept_records.skipped_row(camera, frame, entry, params['report']))
        module.exit_json(**result)


def run_upload(module, executable):
    params = module.params
    if params['report']:
        # Neither record holds the run's port; a later skip_delivered reads it here.
        kept_records.write_kept(module, params['report'], params['port'])
    rc, record, out, err = tessaro_cli.run_json(
        module, upload_command(executable, params), OPTION_NAMES,
        result=dict(ip=params['ip'], channel=params['channel']))
    result, failure = upload_result(params, rc, out, err, record)
    tessaro_cli.finish(module, result, failure)


def run_check(module, executable):
    params = module.params
    camera = dict(ip=params['ip'], channel=params['channel'], file=params['src'])
    row, failure = check_camera(module, executable, camera, OPTION_NAMES)
    result = dict(changed=failure is None)
    result.update(row)
    tessaro_cli.finish(module, result, failure)


def main():
    module = AnsibleModule(argument_spec=module_options(), supports_check_mode=True,
                           required_if=[('skip_delivered', True, ('report',))])
    params = module.params
    option_rules.checked_channel(module, params['channel'])
    problem = option_rules.option_problem(params, inputs=[params['src']])
    if problem:
        module.fail_json(msg=problem, changed=False, ip=params['ip'], channel=params['channel'])
    executable = tessaro_cli.find_executable(module)
    if params['skip_delivered']:
        skip_if_delivered(module, executable)
    if module.check_mode:
        run_check(module, executable)
    run_upload(module, executable)


if __name__ == '__main__':
    main()
