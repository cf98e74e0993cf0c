# -*- coding: utf-8 -*-
# fleet_upload: the batch file and command line it builds, the rows and summary it returns from
# the record its own run printed, what it refuses before anything runs, and check mode, which
# builds every frame and probes every camera without uploading. A camera is an address and a
# port: cameras behind one router address have a port each.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

import pytest

from ansible_collections.tessaro.camera.plugins.module_utils import fleet_list, tessaro_cli
from ansible_collections.tessaro.camera.plugins.modules import fleet_upload
from ansible_collections.tessaro.camera.tests.unit.plugins.modules.conftest import (
    FAKE, captured, captured_row)

CAMERAS = [
    dict(ip='127.0.0.1', channel='10', file='/fw/R7Z42P_a.bin'),
    dict(ip='127.0.0.2', channel='2', file='/fw/with, comma "and quote"/R7Z42P_b.bin'),
    dict(ip='127.0.0.3', file='/fw/R7Z42P_c.bin'),
]

BATCH_TEXT = ('ip,channel,file\n'
              '"127.0.0.1","10","/fw/R7Z42P_a.bin"\n'
              '"127.0.0.2","2","/fw/with, comma ""and quote""/R7Z42P_b.bin"\n'
              '"127.0.0.3","1","/fw/R7Z42P_c.bin"\n')


def behind_router(*ports):
    """Cameras on one address, a port each (None: the task's port)."""
    return [dict(ip='127.0.0.7', channel='10', file='/fw/R7Z42P_a.bin', port=port)
            for port in ports]


def by_address(*outcomes):
    return dict(('127.0.0.%d' % number, outcome) for number, outcome in enumerate(outcomes, 1))


def test_cameras_become_a_quoted_batch_file_and_one_batch_run(run_module):
    run = run_module(fleet_upload.main, dict(cameras=CAMERAS, jobs=2, connect_retries=1))
    assert run.modes() == ['upload']
    assert run.calls[0]['batch'] == BATCH_TEXT
    argv = run.argvs()[0]
    assert argv[:3] == [FAKE, '--json', '--batch']
    assert argv[4:] == ['--jobs', '2', '--port', '8399', '--retry', '1']


@pytest.mark.parametrize('outcomes, rc, changed, summary, msg', [
    pytest.param(('delivered',) * 3, 0, True, dict(total=3, delivered=3), None,
                 id='all-delivered'),
    pytest.param(('delivered', 'lost', 'delivered'), 5, True, dict(total=3, delivered=2, lost=1),
                 '1 of 3 cameras not delivered: 127.0.0.2: lost: Network connection is closed.',
                 id='one-lost'),
    pytest.param(('connect-failed', 'lost', 'refused-file'), 5, True,
                 {'total': 3, 'connect-failed': 1, 'lost': 1, 'refused-file': 1},
                 '3 of 3 cameras not delivered: 127.0.0.1: connect-failed', id='only-lost-sent'),
    pytest.param(('connect-failed', 'not-started', 'not-started'), 130, False,
                 {'total': 3, 'connect-failed': 1, 'not-started': 2},
                 '3 of 3 cameras not delivered: 127.0.0.1: connect-failed', id='none-sent'),
])
def test_rows_and_summary_come_from_the_record(run_module, outcomes, rc, changed, summary, msg):
    scene = dict(upload=dict(outcomes=by_address(*outcomes)))
    result = run_module(fleet_upload.main, dict(cameras=CAMERAS), scene).result
    assert result['changed'] is changed
    assert result['summary'] == summary
    assert [row['outcome'] for row in result['cameras']] == list(outcomes)
    assert [row['ip'] for row in result['cameras']] == [camera['ip'] for camera in CAMERAS]
    assert result['cameras'][0]['bytes_acknowledged'] == captured_row(
        'upload-' + outcomes[0], outcomes[0])['bytesAcknowledged']
    assert result['rc'] == rc
    if msg is None:
        assert not result.get('failed')
    else:
        assert result['failed'] is True
        assert result['msg'].startswith(msg)


def test_batch_file_on_the_relay_is_passed_as_it_is(run_module, tmp_path):
    batch = tmp_path / 'fleet.csv'
    batch.write_text('ip,channel,file\n127.0.0.1,1,R7Z42P_a.bin\n')
    report = str(tmp_path / 'r.json')
    run = run_module(fleet_upload.main, dict(batch=str(batch), report=report))
    # tessaro-cli reads the file first, with a dry run, then sends to its cameras.
    assert run.modes() == ['dry-run', 'upload']
    assert run.argvs()[0][2:] == ['--dry-run', '--batch', str(batch), '--port', '8399']
    assert run.argvs()[1][2:4] == ['--batch', str(batch)]
    assert run.argvs()[1][-2:] == ['--report', report]
    assert run.result['report'] == report


@pytest.mark.parametrize('arguments, fixture, msg', [
    pytest.param(dict(cameras=CAMERAS), 'error-batch-twice', 'cameras: /fw/twice.csv: line 3: ',
                 id='list'),
    pytest.param(dict(batch='BATCH'), 'error-batch-twice', 'batch: /fw/twice.csv: line 3: ',
                 id='batch-file'),
    pytest.param(dict(cameras=CAMERAS), 'error-jobs', 'jobs: Value 0 not in range 1 to 256',
                 id='jobs'),
    pytest.param(dict(cameras=CAMERAS), 'error-canary', 'canary: Value -1 not in range 0 to',
                 id='canary'),
    pytest.param(dict(cameras=CAMERAS), 'error-max-failed',
                 'max_failed: not a count or a percentage: 0', id='max-failed'),
])
def test_a_refused_batch_fails_with_the_reason_and_the_task_option(run_module, tmp_path,
                                                                   arguments, fixture, msg):
    if arguments.get('batch'):
        (tmp_path / 'fleet.csv').write_text('127.0.0.1,1,R7Z42P_a.bin\n')
        arguments = dict(batch=str(tmp_path / 'fleet.csv'))
    result = run_module(fleet_upload.main, arguments, dict(upload=dict(error=fixture))).result
    assert result['failed'] is True and result['changed'] is False
    assert result['msg'].startswith(msg)
    assert result['rc'] == captured(fixture)['rc']
    assert 'cameras' not in result


@pytest.mark.parametrize('check_mode', [False, True], ids=['real-run', 'check-mode'])
@pytest.mark.parametrize('arguments, expected_msg', [
    pytest.param(dict(cameras=CAMERAS, batch='/f.csv'), 'mutually exclusive', id='both'),
    pytest.param(dict(jobs=2), 'one of the following is required: cameras, batch', id='neither'),
    pytest.param(dict(cameras=[dict(ip='127.0.0.1', file='R7Z42P_a.bin')]),
                 'camera 1: file R7Z42P_a.bin is not an absolute path', id='relative-file'),
    pytest.param(dict(cameras=[dict(ip='127.0.0.1', channel='1\n127.0.0.9', file='/a')]),
                 'camera 1: channel holds a line break', id='line-break'),
    pytest.param(dict(cameras=[dict(channel='1', file='/a')]), 'missing required arguments: ip',
                 id='camera-without-ip'),
    pytest.param(dict(cameras=[CAMERAS[0], dict(CAMERAS[1], channel=16)]),
                 "camera 2: channel: quote the hex text, e.g. '10' or '1F'; YAML read 0x10 (or "
                 "16) as the number 16", id='channel-a-number'),
    pytest.param(dict(cameras=[dict(CAMERAS[0], ip='300.1.1.1')]),
                 'camera 1: ip: not a dotted-quad IPv4 address: 300.1.1.1', id='bad-ip'),
    pytest.param(dict(cameras=CAMERAS + [dict(CAMERAS[1], channel='3')]),
                 'camera 4: ip: 127.0.0.2 is already camera 2; one upload per camera at a time',
                 id='camera-twice'),
    pytest.param(dict(cameras=CAMERAS, jobs=0), 'jobs: Value 0 not in range 1 to 256',
                 id='jobs-0'),
    pytest.param(dict(cameras=CAMERAS, jobs=257), 'jobs: Value 257 not in range 1 to 256',
                 id='jobs-257'),
    pytest.param(dict(cameras=CAMERAS, send_buffer='banana'),
                 'send_buffer: not a byte count or auto: banana', id='send-buffer'),
    pytest.param(dict(cameras=CAMERAS, report='/fw/R7Z42P_c.bin'),
                 'report: /fw/R7Z42P_c.bin is also an input: an output never replaces an input',
                 id='report-is-a-firmware-file'),
    pytest.param(dict(cameras=CAMERAS, retry_failed='/r.json'), 'mutually exclusive',
                 id='cameras-and-retry-failed'),
    pytest.param(dict(cameras=CAMERAS, canary=-1), 'canary: Value -1 not in range 0 to 1000000',
                 id='canary-negative'),
    pytest.param(dict(cameras=CAMERAS, max_failed='0'),
                 'max_failed: not a count or a percentage: 0', id='max-failed-0'),
    pytest.param(dict(cameras=CAMERAS, max_failed='0%'),
                 'max_failed: not a count or a percentage: 0%', id='max-failed-0-percent'),
    pytest.param(dict(cameras=CAMERAS, max_failed='101%'),
                 'max_failed: not a count or a percentage: 101%', id='max-failed-over-100'),
    pytest.param(dict(cameras=CAMERAS, max_failed='a few'),
                 'max_failed: not a count or a percentage: a few', id='max-failed-words'),
    pytest.param(dict(cameras=CAMERAS, retry_delay=-0.5),
                 'retry_delay: not a number of seconds from 0 to 86400: -0.5', id='delay'),
    pytest.param(dict(retry_failed='/nowhere/r.json'),
                 'retry_failed: /nowhere/r.json: not a tessaro-cli report', id='no-report'),
])
def test_arguments_are_checked_before_anything_runs(run_module, arguments, expected_msg,
                                                    check_mode):
    run = run_module(fleet_upload.main, arguments, check_mode=check_mode)
    assert run.result['failed'] is True
    assert expected_msg in run.result['msg']
    assert run.calls == []


@pytest.mark.parametrize('check_mode', [False, True], ids=['real-run', 'check-mode'])
@pytest.mark.parametrize('ports, msg', [
    pytest.param((8401, 0), 'camera 2: port "0" is not 1 to 65535', id='port-0'),
    pytest.param((70000,), 'camera 1: port "70000" is not 1 to 65535', id='port-70000'),
    pytest.param((8401, 'x'), 'camera 2: port "x" is not 1 to 65535', id='port-not-a-number'),
    pytest.param((True,), 'camera 1: port "True" is not 1 to 65535', id='port-a-boolean'),
    pytest.param((8401, 8402, '8401'), 'camera 3: ip: 127.0.0.7:8401 is already camera 1; one '
                 'upload per camera at a time', id='address-and-port-twice'),
    pytest.param((None, 8399), 'camera 2: ip: 127.0.0.7 is already camera 1; one upload per '
                 'camera at a time', id='own-port-the-tasks'),
])
def test_each_cameras_port_is_checked_before_anything_runs(run_module, ports, msg, check_mode):
    run = run_module(fleet_upload.main, dict(cameras=behind_router(*ports)),
                     check_mode=check_mode)
    assert run.result['failed'] is True and run.result['changed'] is False
    assert run.result['msg'] == msg
    assert run.calls == []


@pytest.mark.parametrize('check_mode', [False, True], ids=['real-run', 'check-mode'])
@pytest.mark.parametrize('fixture, msg', [
    pytest.param('error-batch-twice', 'batch: /fw/twice.csv: line 3: 127.0.0.1 is already on '
                 'line 2', id='camera-twice'),
    pytest.param('error-batch-missing', 'batch: /fw/missing.csv: cannot read the batch file: ',
                 id='no-batch-file'),
])
def test_a_batch_file_tessaro_cli_refuses_fails_naming_its_line_and_sends_nothing(
        run_module, tmp_path, fixture, msg, check_mode):
    batch = tmp_path / 'fleet.csv'
    batch.write_text('127.0.0.1,1,R7Z42P_a.bin\n')
    run = run_module(fleet_upload.main, dict(batch=str(batch)),
                     {'dry-run': dict(error=fixture)}, check_mode=check_mode)
    assert run.result['failed'] is True and run.result['changed'] is False
    assert run.result['msg'].startswith(msg)
    assert run.modes() == ['dry-run']


def test_one_address_on_two_ports_is_two_cameras_in_one_batch(run_module):
    scene = dict(upload=dict(outcomes={'127.0.0.7:8402': 'lost'}))
    run = run_module(fleet_upload.main, dict(cameras=behind_router(8401, '8402', None)), scene)
    assert run.calls[0]['batch'] == ('ip,channel,file,port\n'
                                     '"127.0.0.7","10","/fw/R7Z42P_a.bin",8401\n'
                                     '"127.0.0.7","10","/fw/R7Z42P_a.bin",8402\n'
                                     '"127.0.0.7","10","/fw/R7Z42P_a.bin",\n')
    assert run.argvs()[0][4:] == ['--port', '8399']
    result = run.result
    assert [(row['port'], row['outcome']) for row in result['cameras']] == [
        (8401, 'delivered'), (8402, 'lost'), (None, 'delivered')]
    assert result['msg'].startswith('1 of 3 cameras not delivered: 127.0.0.7:8402: lost')


@pytest.mark.parametrize('fixture', ['upload-own-port', 'upload-delivered'])
def test_a_row_has_the_port_as_the_record_gives_it(fixture):
    real = captured(fixture)
    record = json.loads(real['stdout'])
    result, failure = fleet_upload.fleet_result(real['rc'], real['stdout'], real['stderr'],
                                                record, 8399)
    assert failure is None
    assert [row['port'] for row in result['cameras']] == [
        camera['port'] for camera in record['cameras']]


def test_check_mode_probes_each_camera_on_its_own_port(run_module):
    scene = dict(probe=dict(outcomes={'127.0.0.7:8401': 'connect-failed'}))
    run = run_module(fleet_upload.main, dict(cameras=behind_router(8401, 8402, None)), scene,
                     check_mode=True)
    assert run.modes() == ['dry-run'] * 3 + ['probe']
    assert run.calls[3]['batch'] == fleet_list.batch_text(behind_router(8401, 8402, None))
    assert run.argvs()[3][-2:] == ['--port', '8399']
    result = run.result
    assert [(row['port'], row['outcome']) for row in result['cameras']] == [
        (8401, 'connect-failed'), (8402, 'reachable'), (None, 'reachable')]
    assert result['msg'].startswith('1 of 3 cameras not delivered: 127.0.0.7:8401: '
                                    'connect-failed')


def test_check_mode_probes_every_camera_and_uploads_none(run_module):
    run = run_module(fleet_upload.main, dict(cameras=CAMERAS, jobs=2, stall_timeout=5),
                     check_mode=True)
    assert run.modes() == ['dry-run'] * 3 + ['probe']
    assert [argv[-1] for argv in run.argvs()[:3]] == [camera['file'] for camera in CAMERAS]
    assert run.calls[3]['batch'] == BATCH_TEXT
    assert run.argvs()[3][2:] == ['--probe', '--batch', run.argvs()[3][4], '--port', '8399']
    result = run.result
    assert result['changed'] is True and not result.get('failed')
    assert result['summary'] == dict(total=3, reachable=3)
    assert result['cameras'][1]['frame_sha256'] == captured_row('dry-run')['frameSha256']
    assert 'rc' not in result


def test_check_mode_probes_only_cameras_whose_file_is_good(run_module):
    scene = {'dry-run': dict(outcomes={'/fw/R7Z42P_a.bin': 'refused-file'}),
             'probe': dict(outcomes=by_address('reachable', 'reachable', 'connect-failed'))}
    run = run_module(fleet_upload.main, dict(cameras=CAMERAS), scene, check_mode=True)
    assert run.modes() == ['dry-run'] * 3 + ['probe']
    assert '127.0.0.1' not in run.calls[3]['batch']
    result = run.result
    # The real batch would still upload to the reachable camera: changed, and failed.
    assert result['failed'] is True and result['changed'] is True
    assert [row['outcome'] for row in result['cameras']] == [
        'refused-file', 'reachable', 'connect-failed']
    assert result['msg'].startswith('2 of 3 cameras not delivered: 127.0.0.1: refused-file')
    assert '127.0.0.3: connect-failed: error: cannot connect' in result['msg']


@pytest.mark.parametrize('scene, msg', [
    pytest.param(dict(probe=dict(error='error-batch-twice')), 'cameras: /fw/twice.csv: line 3: ',
                 id='probe-refused'),
    pytest.param({'dry-run': dict(error='error-file-missing')},
                 'camera 1: file: FILE, --batch or --retry-failed is required',
                 id='dry-run-refused'),
    pytest.param(dict(older=True), 'printed no JSON document', id='older-tessaro-cli'),
])
def test_check_mode_fails_with_tessaro_clis_reason_never_as_connect_failed(run_module, scene,
                                                                           msg):
    run = run_module(fleet_upload.main, dict(cameras=CAMERAS), scene, check_mode=True)
    assert 'upload' not in run.modes()
    assert run.result['failed'] is True and run.result['changed'] is False
    assert msg in run.result['msg']
    assert 'connect-failed' not in run.result['msg'] and 'rc' not in run.result


def test_a_batch_files_cameras_are_the_ones_tessaro_cli_read(run_module, tmp_path):
    batch = tmp_path / 'site.csv'
    batch.write_text('written as a person would; tessaro-cli reads it\n')
    run = run_module(fleet_upload.main, dict(batch=str(batch)),
                     {'dry-run': dict(replay='dry-run-batch')}, check_mode=True)
    read = json.loads(captured('dry-run-batch')['stdout'])['cameras']
    # One dry run for the whole file; the probe gets the cameras whose frame was built.
    assert run.modes() == ['dry-run', 'probe']
    assert run.calls[1]['batch'] == fleet_list.batch_text(
        [camera for camera in read if camera['outcome'] == 'dry-run'])
    result = run.result
    assert [(row['ip'], row['port'], row['channel'], row['file'], row['outcome'])
            for row in result['cameras']] == [
        (camera['ip'], camera['port'], camera['channel'], camera['file'],
         'reachable' if camera['outcome'] == 'dry-run' else camera['outcome'])
        for camera in read]
    assert result['cameras'][0]['frame_sha256'] == read[0]['frameSha256']
    assert result['msg'] == '1 of 3 cameras not delivered: %s' % tessaro_cli.failure_message(
        tessaro_cli.camera_result(read[2], tessaro_cli.BATCH_RESULT_FIELDS))
    # 3f is outside the dialog's channels: said, and sent all the same.
    assert any('%s camera 127.0.0.2: channel 3f' % batch in warning
               for warning in result['warnings'])


def test_batch_limits_and_retry_delay_go_on_the_command_line(run_module):
    run = run_module(fleet_upload.main, dict(cameras=CAMERAS, canary=1, max_failed='10%',
                                             retry_delay=0))
    assert run.argvs()[0][4:] == ['--canary', '1', '--max-failed', '10%', '--port', '8399',
                                  '--retry-delay', '0.0']


@pytest.mark.parametrize('max_failed', ['1', '100%', '1%', 3])
def test_max_failed_at_its_limits_is_passed_on(run_module, max_failed):
    run = run_module(fleet_upload.main, dict(cameras=CAMERAS, max_failed=max_failed))
    assert run.argvs()[0][4:6] == ['--max-failed', str(max_failed)]


def test_a_halted_batch_fails_with_the_reason_and_keeps_every_row(run_module):
    scene = dict(upload=dict(halted=True, outcomes=by_address(
        'connect-failed', 'not-started', 'not-started')))
    result = run_module(fleet_upload.main, dict(cameras=CAMERAS, canary=1), scene).result
    halted = json.loads(captured('upload-halted')['stdout'])['halted']
    assert result['failed'] is True and result['changed'] is False
    assert result['rc'] == 8 and result['halted'] == halted
    assert result['msg'].startswith('the batch halted: %s; 3 of 3 cameras not delivered: '
                                    '127.0.0.1: connect-failed' % halted['reason'])
    assert [row['outcome'] for row in result['cameras']] == [
        'connect-failed', 'not-started', 'not-started']


def kept_report(tmp_path, outcomes, cameras=None):
    """A kept report with a camera per outcome: 127.0.0.1, .2, ... or cameras, (ip, port)."""
    document = json.loads(captured('upload-halted')['stdout'])
    row = document['cameras'][0]
    cameras = cameras or [('127.0.0.%d' % number, None) for number in range(1, len(outcomes) + 1)]
    document['cameras'] = [dict(row, ip=ip, port=port, outcome=outcome)
                           for (ip, port), outcome in zip(cameras, outcomes)]
    path = tmp_path / 'halted.json'
    path.write_text(json.dumps(document))
    return str(path)


def test_retry_failed_runs_the_kept_report_again(run_module, tmp_path):
    kept = kept_report(tmp_path, ['delivered', 'connect-failed', 'not-started'])
    run = run_module(fleet_upload.main, dict(retry_failed=kept, retry_delay=2,
                                             report=str(tmp_path / 'again.json')))
    assert run.argvs()[0][2:] == ['--retry-failed', kept, '--port', '8399', '--retry-delay',
                                  '2.0', '--report', str(tmp_path / 'again.json')]
    assert [row['ip'] for row in run.result['cameras']] == ['127.0.0.2', '127.0.0.3']
    assert run.result['changed'] is True and not run.result.get('failed')


def test_retry_failed_check_mode_probes_the_cameras_not_delivered(run_module, tmp_path):
    kept = kept_report(tmp_path, ['delivered', 'lost', 'delivered'])
    run = run_module(fleet_upload.main, dict(retry_failed=kept), check_mode=True)
    assert run.modes() == ['dry-run', 'probe']
    assert [row['ip'] for row in run.result['cameras']] == ['127.0.0.2']


@pytest.mark.parametrize('check_mode', [False, True], ids=['real-run', 'check-mode'])
def test_retry_failed_goes_back_to_each_cameras_own_port(run_module, tmp_path, check_mode):
    kept = kept_report(tmp_path, ['lost', 'delivered', 'connect-failed'],
                       [('127.0.0.7', 8401), ('127.0.0.7', 8402), ('127.0.0.7', None)])
    run = run_module(fleet_upload.main, dict(retry_failed=kept), check_mode=check_mode)
    assert not run.result.get('failed')
    assert [(row['ip'], row['port']) for row in run.result['cameras']] == [
        ('127.0.0.7', 8401), ('127.0.0.7', None)]
    if check_mode:
        assert run.calls[-1]['batch'] == fleet_list.batch_text(behind_router(8401, None))


def test_retry_failed_with_every_camera_delivered_runs_nothing(run_module, tmp_path):
    kept = kept_report(tmp_path, ['delivered', 'delivered'])
    run = run_module(fleet_upload.main, dict(retry_failed=kept))
    assert run.calls == [] and run.result['changed'] is False
    assert not run.result.get('failed')


def test_retry_failed_cannot_be_the_report(run_module, tmp_path):
    kept = kept_report(tmp_path, ['lost'])
    run = run_module(fleet_upload.main, dict(retry_failed=kept, report=kept))
    assert run.result['failed'] is True and run.calls == []
    assert run.result['msg'] == 'report: %s is also an input: an output never replaces an input' % (
        kept)
