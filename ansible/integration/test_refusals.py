# What the modules refuse, in plays against a stand-in camera: each option tessaro-cli would
# refuse fails its task with the module's option name and the reason, in a real run and in check
# mode alike, and the camera is never connected to; a run refused after a delivered one with the
# same report is failed, not delivered.

import json

import pytest

from conftest import Rollout, camera_address

# Task name -> (the module and its options, the msg its task fails with).
REFUSED = {
    'ip out of range': (
        'firmware_upload', 'ip: 300.1.1.1', 'ip: not a dotted-quad IPv4 address: 300.1.1.1'),
    'port 0': (
        'firmware_upload', 'port: 0', 'port: Value 0 not in range 1 to 65535'),
    'stall time-out below zero': (
        'firmware_upload', 'stall_timeout: -1',
        'stall_timeout: not a number of seconds from 0.001 to 86400: -1.0'),
    'send buffer not a number': (
        'firmware_upload', 'send_buffer: banana', 'send_buffer: not a byte count or auto: banana'),
    'channel unquoted': (
        'firmware_upload', 'channel: 0x10',
        "channel: quote the hex text, e.g. '10' or '1F'; YAML read 0x10 (or 16) as the number 16"),
    'report folder missing': (
        'firmware_upload', 'report: {plays}/missing/r.json',
        'report: cannot create a file beside {plays}/missing/r.json: No such file or directory'),
    'jobs 0': (
        'fleet_upload', 'jobs: 0', 'jobs: Value 0 not in range 1 to 256'),
    'a fleet channel unquoted': (
        'fleet_upload', 'cameras: [{{ip: {ip}, channel: 0x10, file: {firmware}}}]',
        "camera 1: channel: quote the hex text, e.g. '10' or '1F'; YAML read 0x10 (or 16) as "
        "the number 16"),
}

TASK = '''
    - name: {name}
      tessaro.camera.{module}:
        {option}
{defaults}
      ignore_errors: true
'''

# What each task has unless it sets it itself.
DEFAULTS = {
    'firmware_upload': dict(ip='{ip}', channel='"1"', src='{firmware}', port='{port}'),
    'fleet_upload': dict(cameras='[{{ip: {ip}, channel: "1", file: {firmware}}}]', port='{port}'),
}


def refusing_play(values):
    tasks = []
    for name, (module, option, _) in sorted(REFUSED.items()):
        defaults = ''.join('        %s: %s\n' % (key, value)
                           for key, value in sorted(DEFAULTS[module].items())
                           if not option.startswith(key + ':'))
        tasks.append(TASK.format(name=name, module=module, option=option.format(**values),
                                 defaults=defaults.rstrip('\n').format(**values)))
    return '- hosts: relay-north\n  gather_facts: false\n  tasks:' + ''.join(tasks)


@pytest.mark.parametrize('check', [False, True], ids=['real-run', 'check-mode'])
def test_options_tessaro_cli_would_refuse_fail_with_their_name_and_send_nothing(tmp_path, check):
    plays = tmp_path / 'plays'
    plays.mkdir()
    sites = Rollout(tmp_path, examples=str(plays))
    try:
        sites.start_cameras()
        values = dict(ip=camera_address('north-1'), port=sites.port, plays=plays,
                      firmware=sites.firmware_dir / 'R7Z42P_4.2.0.bin')
        (plays / 'refused.yml').write_text(refusing_play(values))
        rc, record = sites.play('refused.yml', *(['--check'] if check else []))
        receptions = sites.receptions()
    finally:
        sites.stop()
    assert rc == 0, json.dumps(record)
    results = dict((task['task'], task['hosts']['relay-north']) for task in record['tasks'])
    for name, (_, _, msg) in REFUSED.items():
        assert results[name]['failed'] is True, name
        assert results[name]['changed'] is False, name
        assert results[name]['msg'] == msg.format(plays=plays), name
        assert 'rc' not in results[name], name
    assert dict((name, got) for name, got in receptions.items() if got) == {}


REPORTED_TWICE = '''
- hosts: relay-north
  gather_facts: false
  tasks:
    - name: Deliver
      tessaro.camera.firmware_upload: &upload
        ip: {ip}
        channel: "1"
        src: {firmware}
        port: {port}
        report: {report}
    - name: Refused by tessaro-cli's limits
      tessaro.camera.firmware_upload:
        <<: *upload
        connect_retries: 101
      ignore_errors: true
    - name: A file without a model marker
      tessaro.camera.firmware_upload:
        <<: *upload
        src: {unmarked}
      ignore_errors: true
'''


def test_a_refused_run_after_a_delivered_one_is_failed_not_delivered(tmp_path):
    plays = tmp_path / 'plays'
    plays.mkdir()
    sites = Rollout(tmp_path, examples=str(plays))
    report = tmp_path / 'north-1.json'
    unmarked = sites.firmware_dir / 'no-marker.bin'
    unmarked.write_bytes(b'\0' * 1000)
    try:
        sites.start_cameras()
        (plays / 'twice.yml').write_text(REPORTED_TWICE.format(
            ip=camera_address('north-1'), port=sites.port, report=report, unmarked=unmarked,
            firmware=sites.firmware_dir / 'R7Z42P_4.2.0.bin'))
        rc, record = sites.play('twice.yml')
        receptions = sites.receptions()
    finally:
        sites.stop()
    assert rc == 0, json.dumps(record)
    results = dict((task['task'], task['hosts']['relay-north']) for task in record['tasks'])
    assert results['Deliver']['outcome'] == 'delivered'
    refused = results["Refused by tessaro-cli's limits"]
    assert refused['failed'] is True and refused['changed'] is False
    assert refused['msg'] == 'connect_retries: Value 101 not in range 0 to 100'
    assert 'outcome' not in refused
    unmarked_result = results['A file without a model marker']
    assert unmarked_result['failed'] is True and unmarked_result['changed'] is False
    assert unmarked_result['outcome'] == 'refused-file'
    # The report is this last run's own: the file it refused, not the earlier delivery.
    kept = json.loads(report.read_text())['cameras']
    assert [camera['outcome'] for camera in kept] == ['refused-file']
    assert len(receptions['north-1']) == 1
