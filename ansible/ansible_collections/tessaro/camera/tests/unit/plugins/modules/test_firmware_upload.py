# -*- coding: utf-8 -*-
# firmware_upload: the command line it builds, how tessaro-cli's report becomes the task's
# result, and check mode, which must never start an upload.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import pytest

from ansible_collections.tessaro.camera.plugins.modules import firmware_upload
from ansible_collections.tessaro.camera.tests.unit.plugins.modules.conftest import (
    FAKE, FRAME, report_row)

CAMERA = dict(ip='127.0.0.1', channel='10', src='/fw/R7Z42P_a.bin')


def upload_argv(run):
    """The upload's argv, the report path (a temporary file) replaced by REPORT."""
    argv = list(run.argvs()[-1])
    argv[argv.index('--report') + 1] = 'REPORT'
    return argv


@pytest.mark.parametrize('options, expected', [
    pytest.param({}, ['--port', '8399'], id='defaults'),
    pytest.param(dict(port=9000, expect_sha256='ab' * 32, connect_timeout=5, stall_timeout=30.5,
                      send_buffer='10240', connect_retries=2),
                 ['--port', '9000', '--expect-sha256', 'ab' * 32, '--connect-timeout', '5.0',
                  '--stall-timeout', '30.5', '--send-buffer', '10240', '--retry', '2'],
                 id='every-option'),
    pytest.param(dict(send_buffer='auto', connect_retries=0),
                 ['--port', '8399', '--send-buffer', 'auto', '--retry', '0'], id='zero-kept'),
])
def test_command_line_carries_the_task_options(run_module, options, expected):
    scene = dict(upload=dict(rc=0, cameras=[report_row('127.0.0.1', 'delivered')]))
    run = run_module(firmware_upload.main, dict(CAMERA, **options), scene)
    assert upload_argv(run) == ([FAKE, '--ip', '127.0.0.1', '--channel', '10'] + expected +
                                ['--report', 'REPORT', '--', '/fw/R7Z42P_a.bin'])


def test_delivered_is_changed_and_maps_every_report_field(run_module):
    scene = dict(upload=dict(rc=0, cameras=[report_row('127.0.0.1', 'delivered')]))
    result = run_module(firmware_upload.main, CAMERA, scene).result
    assert not result.get('failed')
    assert result['changed'] is True
    expected = dict(outcome='delivered', bytes_acknowledged=300007, frame_bytes=300007,
                    file_size=300000, sha256='ab' * 32, model_code=1, channel_byte=16,
                    attempts=1, throughput_mbps=10.5, started='2026-01-01T00:00:00.000Z',
                    finished='2026-01-01T00:00:02.000Z', message='',
                    detail='delivered: said by the fake', rc=0)
    assert dict((name, result[name]) for name in expected) == expected


@pytest.mark.parametrize('rc, outcome, message', [
    pytest.param(3, 'connect-failed', '', id='connect-failed'),
    pytest.param(4, 'refused-file', '', id='refused-file'),
    pytest.param(5, 'lost', 'Network connection is closed.', id='lost'),
])
def test_every_other_outcome_fails_unchanged(run_module, rc, outcome, message):
    row = report_row('127.0.0.1', outcome, message=message)
    result = run_module(firmware_upload.main, CAMERA,
                        dict(upload=dict(rc=rc, cameras=[row]))).result
    assert result['failed'] is True
    assert result['changed'] is False
    assert result['outcome'] == outcome
    assert result['rc'] == rc
    assert result['msg'] == '127.0.0.1: %s: %s: said by the fake' % (outcome, outcome)


def test_no_report_fails_with_what_tessaro_cli_said(run_module):
    scene = dict(upload=dict(rc=2, stderr='error: --channel zz is not hexadecimal\n'))
    result = run_module(firmware_upload.main, CAMERA, scene).result
    assert result['failed'] is True and result['changed'] is False
    assert 'left no report' in result['msg']
    assert 'zz is not hexadecimal' in result['msg']
    assert 'outcome' not in result


@pytest.mark.parametrize('stderr, changed', [
    pytest.param('delivered: 300007 bytes acknowledged by the camera\n', True, id='delivered'),
    pytest.param('warning: Network connection is closed.\n', False, id='lost'),
])
def test_report_unwritten_fails_and_says_what_tessaro_cli_said(run_module, stderr, changed):
    scene = dict(upload=dict(rc=6, stderr=stderr + 'error: cannot write /keep/r.json\n'))
    result = run_module(firmware_upload.main, dict(CAMERA, report='/keep/r.json'), scene).result
    assert result['failed'] is True
    assert result['changed'] is changed
    assert result['report'] == '/keep/r.json'
    assert result['msg'] == ('tessaro-cli left no report (the report file could not be '
                             'written): error: cannot write /keep/r.json')


def test_report_goes_where_the_task_asks(run_module, tmp_path):
    report = str(tmp_path / 'kept.json')
    scene = dict(upload=dict(rc=0, cameras=[report_row('127.0.0.1', 'delivered')]))
    run = run_module(firmware_upload.main, dict(CAMERA, report=report), scene)
    argv = run.argvs()[-1]
    assert argv[argv.index('--report') + 1] == report
    assert run.result['report'] == report and run.result['outcome'] == 'delivered'


REACHABLE = dict(ip='127.0.0.1', outcome='reachable', connectMilliseconds=3, attempts=1,
                 message='', detail='reachable in 3 ms')


@pytest.mark.parametrize('options, probe_options', [
    pytest.param({}, ['--port', '8399'], id='defaults'),
    pytest.param(dict(port=9000, connect_timeout=2, connect_retries=1, stall_timeout=9,
                      send_buffer='auto'),
                 ['--port', '9000', '--connect-timeout', '2.0', '--retry', '1'],
                 id='connect-options-only'),
])
def test_check_mode_builds_the_frame_and_probes_without_uploading(run_module, options,
                                                                  probe_options):
    scene = dict(frame=FRAME, probe=dict(rc=0, cameras=[REACHABLE]))
    run = run_module(firmware_upload.main, dict(CAMERA, **options), scene, check_mode=True)
    assert run.modes() == ['dry-run', 'probe']
    dry_run, probe = run.argvs()
    assert dry_run == [FAKE, '--dry-run', '--channel', '10', '--', '/fw/R7Z42P_a.bin']
    assert probe[:4] == [FAKE, '--probe', '--ip', '127.0.0.1']
    assert probe[4:-2] == probe_options
    result = run.result
    assert result['changed'] is True and not result.get('failed')
    expected = dict(outcome='reachable', connect_milliseconds=3, model_code=1, channel_byte=16,
                    frame_bytes=300007, sha256='ab' * 32, frame_sha256='cd' * 32)
    assert dict((name, result[name]) for name in expected) == expected


def test_check_mode_refused_file_fails_before_any_connect(run_module):
    scene = dict(frame=FRAME, refuse_files=['/fw/R7Z42P_a.bin'])
    run = run_module(firmware_upload.main, dict(CAMERA, expect_sha256='00'), scene,
                     check_mode=True)
    assert run.modes() == ['dry-run']
    assert run.argvs()[0][4:6] == ['--expect-sha256', '00']
    assert run.result['failed'] is True and run.result['changed'] is False
    assert run.result['outcome'] == 'refused-file'
    assert 'no model marker' in run.result['msg']


@pytest.mark.parametrize('probe, expected_msg', [
    pytest.param(dict(rc=3, cameras=[dict(ip='127.0.0.1', outcome='connect-failed',
                                          detail='error: cannot connect: refused')]),
                 '127.0.0.1: connect-failed: error: cannot connect: refused', id='unreachable'),
    pytest.param(dict(rc=3, stderr='error: out of sockets\n'),
                 '127.0.0.1: connect-failed: error: out of sockets', id='no-report'),
    pytest.param(dict(unknown_option='--probe'), 'check mode needs a tessaro-cli with --probe',
                 id='tessaro-cli-without-probe'),
])
def test_check_mode_fails_when_the_camera_cannot_be_reached(run_module, probe, expected_msg):
    scene = dict(frame=FRAME, probe=probe)
    run = run_module(firmware_upload.main, CAMERA, scene, check_mode=True)
    assert 'upload' not in run.modes()
    assert run.result['failed'] is True and run.result['changed'] is False
    assert run.result['msg'].startswith(expected_msg)


@pytest.mark.parametrize('arguments, expected_msg', [
    pytest.param(dict(src='/fw/a.bin'), 'missing required arguments: ip', id='no-ip'),
    pytest.param(dict(ip='127.0.0.1'), 'missing required arguments: src', id='no-src'),
    pytest.param(dict(CAMERA, port='http'), 'port', id='port-not-a-number'),
])
def test_arguments_are_checked_before_anything_runs(run_module, arguments, expected_msg):
    run = run_module(firmware_upload.main, arguments)
    assert run.result['failed'] is True
    assert expected_msg in run.result['msg']
    assert run.calls == []


def test_tessaro_cli_missing_from_path_fails(run_module, monkeypatch, tmp_path):
    monkeypatch.setenv('PATH', str(tmp_path))
    run = run_module(firmware_upload.main, CAMERA, executable=None)
    assert run.result['failed'] is True
    assert 'tessaro-cli' in run.result['msg']
