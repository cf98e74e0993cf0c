# -*- coding: utf-8 -*-
# firmware_upload: the command line it builds, how the record its own run printed becomes the
# task's result, the options refused before anything runs, and check mode, which must never
# start an upload.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

import pytest

from ansible_collections.tessaro.camera.plugins.modules import firmware_upload
from ansible_collections.tessaro.camera.tests.unit.plugins.modules.conftest import (
    FAKE, captured, captured_row)

CAMERA = dict(ip='127.0.0.1', channel='10', src='/fw/R7Z42P_a.bin')


@pytest.mark.parametrize('options, expected', [
    pytest.param({}, ['--port', '8399'], id='defaults'),
    pytest.param(dict(port=9000, expect_sha256='ab' * 32, connect_timeout=5, stall_timeout=30.5,
                      send_buffer='10240', connect_retries=2, retry_delay=0.5, max_rate='2M'),
                 ['--port', '9000', '--expect-sha256', 'ab' * 32, '--connect-timeout', '5.0',
                  '--stall-timeout', '30.5', '--send-buffer', '10240', '--retry', '2',
                  '--retry-delay', '0.5', '--max-rate', '2M'],
                 id='every-option'),
    pytest.param(dict(send_buffer='auto', connect_retries=0),
                 ['--port', '8399', '--send-buffer', 'auto', '--retry', '0'], id='zero-kept'),
])
def test_command_line_carries_the_task_options(run_module, options, expected):
    run = run_module(firmware_upload.main, dict(CAMERA, **options))
    assert run.argvs() == [[FAKE, '--json', '--ip', '127.0.0.1', '--channel', '10'] + expected +
                           ['--', '/fw/R7Z42P_a.bin']]


def test_delivered_is_changed_and_maps_every_record_field(run_module):
    row = captured_row('upload-delivered')
    result = run_module(firmware_upload.main, CAMERA).result
    assert not result.get('failed')
    assert result['changed'] is True
    expected = dict(ip='127.0.0.1', channel='10', file='/fw/R7Z42P_a.bin', outcome='delivered',
                    bytes_acknowledged=300007, frame_bytes=300007, file_size=300000,
                    sha256=row['sha256'], model_code=1, channel_byte=16, attempts=1,
                    throughput_mbps=row['throughputMBps'], started=row['started'],
                    finished=row['finished'], message='', detail=row['detail'], rc=0)
    assert dict((name, result.get(name)) for name in expected) == expected
    assert 'stdout' not in result and 'report' not in result


@pytest.mark.parametrize('outcome, changed, msg', [
    pytest.param('connect-failed', False,
                 '127.0.0.1: connect-failed: error: cannot connect to 127.0.0.1:', id='connect-failed'),
    pytest.param('refused-file', False, '127.0.0.1: refused-file: Please select Camera Firmware!!',
                 id='refused-file'),
    pytest.param('lost', True, '127.0.0.1: lost: Network connection is closed.', id='lost'),
])
def test_every_other_outcome_fails_changed_only_when_bytes_went_out(run_module, outcome, changed,
                                                                    msg):
    result = run_module(firmware_upload.main, CAMERA, dict(upload=dict(outcome=outcome))).result
    assert result['failed'] is True
    assert result['changed'] is changed
    assert result['outcome'] == outcome
    assert result['rc'] == captured('upload-' + outcome)['rc']
    assert result['msg'].startswith(msg)
    assert json.loads(result['stdout'])['cameras'][0]['outcome'] == outcome
    assert result['stderr'] == 'upload: said by the fake\n'


# tessaro-cli's refusals, as it printed them, with the task's option they must name.
REFUSALS = [
    pytest.param('error-ip', 'ip: not a dotted-quad IPv4 address: 300.1.1.1', id='ip'),
    pytest.param('error-port', 'port: Value 0 not in range 1 to 65535', id='port'),
    pytest.param('error-connect-timeout',
                 'connect_timeout: not a number of seconds from 0.001 to 86400: nan',
                 id='connect-timeout'),
    pytest.param('error-stall-timeout',
                 'stall_timeout: not a number of seconds from 0.001 to 86400: -1.0',
                 id='stall-timeout'),
    pytest.param('error-send-buffer', 'send_buffer: not a byte count or auto: banana',
                 id='send-buffer'),
    pytest.param('error-retry', 'connect_retries: Value 101 not in range 0 to 100', id='retry'),
    pytest.param('error-retry-delay', 'retry_delay: not a number of seconds from 0 to 86400: -1.0',
                 id='retry-delay'),
    pytest.param('error-file-missing', 'src: FILE, --batch or --retry-failed is required',
                 id='file'),
    pytest.param('error-report-folder',
                 'report: cannot create a file beside /fw/missing/r.json: No such file or directory',
                 id='report-folder'),
    pytest.param('error-report-is-input',
                 'report: /fw/R7Z42P_a.bin is also an input: an output never replaces an input',
                 id='report-is-input'),
]


@pytest.mark.parametrize('fixture, msg', REFUSALS)
def test_a_refused_run_fails_with_the_reason_and_the_task_option(run_module, fixture, msg):
    result = run_module(firmware_upload.main, CAMERA, dict(upload=dict(error=fixture))).result
    assert result['failed'] is True and result['changed'] is False
    assert result['msg'] == msg
    assert result['rc'] == captured(fixture)['rc']
    assert 'outcome' not in result


def test_a_refused_run_never_reads_the_report_an_earlier_run_left(run_module, tmp_path):
    task = dict(CAMERA, report=str(tmp_path / 'north-1.json'))
    first = run_module(firmware_upload.main, task).result
    assert first['outcome'] == 'delivered'
    kept = (tmp_path / 'north-1.json').read_text()
    second = run_module(firmware_upload.main, task, dict(upload=dict(error='error-port'))).result
    assert second['failed'] is True and second['changed'] is False
    assert 'outcome' not in second and 'bytes_acknowledged' not in second
    assert (tmp_path / 'north-1.json').read_text() == kept


@pytest.mark.parametrize('check_mode', [False, True], ids=['real-run', 'check-mode'])
def test_a_tessaro_cli_without_json_fails_saying_so(run_module, check_mode):
    result = run_module(firmware_upload.main, CAMERA, dict(older=True), check_mode).result
    assert result['failed'] is True and result['changed'] is False
    assert result['msg'] == ('%s printed no JSON document (exit status 2): these modules need a '
                             'tessaro-cli that has --json' % FAKE)
    assert 'not expected' in result['stderr']
    assert ('rc' in result) is not check_mode


def test_report_goes_where_the_task_asks(run_module, tmp_path):
    report = str(tmp_path / 'kept.json')
    run = run_module(firmware_upload.main, dict(CAMERA, report=report))
    argv = run.argvs()[-1]
    assert argv[argv.index('--report') + 1] == report
    assert run.result['report'] == report and run.result['outcome'] == 'delivered'


# Options tessaro-cli would refuse, refused before anything runs, with tessaro-cli's words.
BAD_OPTIONS = [
    pytest.param(dict(ip='300.1.1.1'), 'ip: not a dotted-quad IPv4 address: 300.1.1.1',
                 id='ip-part-over-255'),
    pytest.param(dict(ip='10.0.0.01'), 'ip: not a dotted-quad IPv4 address: 10.0.0.01',
                 id='ip-leading-zero'),
    pytest.param(dict(ip='10.0.0'), 'ip: not a dotted-quad IPv4 address: 10.0.0',
                 id='ip-three-parts'),
    pytest.param(dict(port=0), 'port: Value 0 not in range 1 to 65535', id='port-0'),
    pytest.param(dict(port=65536), 'port: Value 65536 not in range 1 to 65535', id='port-65536'),
    pytest.param(dict(connect_timeout=0), 'connect_timeout: not a number of seconds from 0.001 '
                 'to 86400: 0.0', id='connect-timeout-0'),
    pytest.param(dict(stall_timeout=-1), 'stall_timeout: not a number of seconds from 0.001 to '
                 '86400: -1.0', id='stall-timeout-negative'),
    pytest.param(dict(stall_timeout=86401), 'stall_timeout: not a number of seconds from 0.001 '
                 'to 86400: 86401.0', id='stall-timeout-over-a-day'),
    pytest.param(dict(stall_timeout=float('inf')), 'stall_timeout: not a number of seconds from '
                 '0.001 to 86400: inf', id='stall-timeout-infinite'),
    pytest.param(dict(send_buffer='banana'), 'send_buffer: not a byte count or auto: banana',
                 id='send-buffer-word'),
    pytest.param(dict(send_buffer='0'), 'send_buffer: not a byte count or auto: 0',
                 id='send-buffer-0'),
    pytest.param(dict(send_buffer=str((1 << 30) + 1)),
                 'send_buffer: not a byte count or auto: 1073741825', id='send-buffer-over-1-gib'),
    pytest.param(dict(connect_retries=101), 'connect_retries: Value 101 not in range 0 to 100',
                 id='retries-101'),
    pytest.param(dict(connect_retries=-1), 'connect_retries: Value -1 not in range 0 to 100',
                 id='retries-negative'),
    pytest.param(dict(retry_delay=-1.0),
                 'retry_delay: not a number of seconds from 0 to 86400: -1.0', id='delay-negative'),
    pytest.param(dict(retry_delay=86400.5),
                 'retry_delay: not a number of seconds from 0 to 86400: 86400.5', id='delay-long'),
    pytest.param(dict(retry_delay=float('nan')),
                 'retry_delay: not a number of seconds from 0 to 86400: nan', id='delay-nan'),
    pytest.param(dict(max_rate='fast'),
                 'max_rate: not a rate in bytes per second (k, M, G): fast', id='rate-word'),
    pytest.param(dict(max_rate='0'),
                 'max_rate: not a rate in bytes per second (k, M, G): 0', id='rate-0'),
    pytest.param(dict(channel=16), "channel: quote the hex text, e.g. '10' or '1F'; YAML read "
                 "0x10 (or 16) as the number 16", id='channel-a-number'),
    pytest.param(dict(channel=True), "channel: quote the hex text, e.g. '10' or '1F'; YAML read "
                 "it as a bool", id='channel-yes'),
    pytest.param(dict(report='/fw/R7Z42P_a.bin'),
                 'report: /fw/R7Z42P_a.bin is also an input: an output never replaces an input',
                 id='report-is-the-firmware'),
]


@pytest.mark.parametrize('check_mode', [False, True], ids=['real-run', 'check-mode'])
@pytest.mark.parametrize('options, msg', BAD_OPTIONS)
def test_options_tessaro_cli_would_refuse_fail_before_anything_runs(run_module, options, msg,
                                                                    check_mode):
    run = run_module(firmware_upload.main, dict(CAMERA, **options), check_mode=check_mode)
    assert run.result['failed'] is True and run.result['changed'] is False
    assert run.result['msg'] == msg
    assert run.calls == []


@pytest.mark.parametrize('check_mode', [False, True], ids=['real-run', 'check-mode'])
@pytest.mark.parametrize('where, msg', [
    pytest.param('missing/r.json', 'cannot create a file beside {0}: No such file or directory',
                 id='folder-missing'),
    pytest.param('file/r.json', 'cannot create a file beside {0}: Not a directory',
                 id='folder-is-a-file'),
    pytest.param('folder', 'cannot write {0}: not a regular file', id='report-is-a-folder'),
])
def test_a_report_tessaro_cli_could_not_write_fails_before_anything_runs(
        run_module, tmp_path, where, msg, check_mode):
    (tmp_path / 'file').write_text('')
    (tmp_path / 'folder').mkdir()
    report = str(tmp_path / where)
    run = run_module(firmware_upload.main, dict(CAMERA, report=report), check_mode=check_mode)
    assert run.result['failed'] is True
    assert run.result['msg'] == 'report: ' + msg.format(report)
    assert run.calls == []


@pytest.mark.parametrize('options', [
    pytest.param(dict(ip='0.0.0.0', port=1, connect_retries=0, send_buffer='1', retry_delay=0),
                 id='lowest'),
    pytest.param(dict(ip='255.255.255.255', port=65535, connect_retries=100, retry_delay=86400,
                      send_buffer=str(1 << 30), stall_timeout=86400, connect_timeout=0.001),
                 id='highest'),
])
def test_options_at_the_limits_are_passed_on(run_module, options):
    run = run_module(firmware_upload.main, dict(CAMERA, **options))
    assert run.modes() == ['upload']


@pytest.mark.parametrize('channel, warning', [
    pytest.param('1', None, id='first-of-the-dialog'),
    pytest.param('20', None, id='last-of-the-dialog'),
    pytest.param('0', "channel 0 is 0x0, outside the dialog's channels 1 to 20 (hex)", id='0'),
    pytest.param('21', "channel 21 is 0x21, outside the dialog's channels 1 to 20 (hex)",
                 id='past-the-dialog'),
    pytest.param('1FF', "channel 1FF is 0x1FF, outside the dialog's channels 1 to 20 (hex); "
                 "only its low byte 0xFF travels", id='over-a-byte'),
    pytest.param('zz', None, id='not-hex-left-to-tessaro-cli'),
])
def test_channels_outside_the_dialog_are_sent_with_a_warning(run_module, channel, warning):
    run = run_module(firmware_upload.main, dict(CAMERA, channel=channel))
    assert run.argvs()[0][5] == channel
    assert run.result.get('warnings', []) == ([warning] if warning else [])


REACHABLE_FIELDS = ('outcome', 'connect_milliseconds', 'model_code', 'channel_byte',
                    'frame_bytes', 'sha256', 'frame_sha256', 'file')


@pytest.mark.parametrize('options, probe_options', [
    pytest.param({}, ['--port', '8399'], id='defaults'),
    pytest.param(dict(port=9000, connect_timeout=2, connect_retries=1, stall_timeout=9,
                      send_buffer='auto', report='/tmp/kept.json'),
                 ['--port', '9000', '--connect-timeout', '2.0', '--retry', '1'],
                 id='connect-options-only'),
])
def test_check_mode_builds_the_frame_and_probes_without_uploading(run_module, options,
                                                                  probe_options):
    run = run_module(firmware_upload.main, dict(CAMERA, **options), check_mode=True)
    assert run.modes() == ['dry-run', 'probe']
    dry_run, probe = run.argvs()
    assert dry_run == [FAKE, '--json', '--dry-run', '--channel', '10', '--', '/fw/R7Z42P_a.bin']
    assert probe == [FAKE, '--json', '--probe', '--ip', '127.0.0.1'] + probe_options
    result = run.result
    assert result['changed'] is True and not result.get('failed')
    frame, probed = captured_row('dry-run'), captured_row('probe-reachable')
    expected = dict(outcome='reachable', connect_milliseconds=probed['connectMilliseconds'],
                    model_code=1, channel_byte=16, frame_bytes=300007, sha256=frame['sha256'],
                    frame_sha256=frame['frameSha256'], file='/fw/R7Z42P_a.bin')
    assert dict((name, result[name]) for name in REACHABLE_FIELDS) == expected
    assert isinstance(result['connect_milliseconds'], float)
    assert 'rc' not in result and 'report' not in result and 'bytes_acknowledged' not in result


def test_check_mode_refused_file_fails_before_any_connect(run_module):
    scene = {'dry-run': dict(outcome='refused-file')}
    run = run_module(firmware_upload.main, dict(CAMERA, expect_sha256='00'), scene,
                     check_mode=True)
    assert run.modes() == ['dry-run']
    assert run.argvs()[0][5:7] == ['--expect-sha256', '00']
    assert run.result['failed'] is True and run.result['changed'] is False
    assert run.result['outcome'] == 'refused-file'
    assert run.result['msg'] == '127.0.0.1: refused-file: Please select Camera Firmware!!'
    assert 'rc' not in run.result


@pytest.mark.parametrize('scene, modes, msg', [
    pytest.param(dict(probe=dict(outcome='connect-failed')), ['dry-run', 'probe'],
                 '127.0.0.1: connect-failed: error: cannot connect to 127.0.0.1:',
                 id='unreachable'),
    pytest.param(dict(probe=dict(error='error-retry')), ['dry-run', 'probe'],
                 'connect_retries: Value 101 not in range 0 to 100', id='probe-refused'),
    pytest.param({'dry-run': dict(error='error-file-missing')}, ['dry-run'],
                 'src: FILE, --batch or --retry-failed is required', id='dry-run-refused'),
])
def test_check_mode_fails_with_the_reason_and_never_uploads(run_module, scene, modes, msg):
    run = run_module(firmware_upload.main, CAMERA, scene, check_mode=True)
    assert run.modes() == modes
    assert run.result['failed'] is True and run.result['changed'] is False
    assert run.result['msg'].startswith(msg)
    assert 'rc' not in run.result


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
