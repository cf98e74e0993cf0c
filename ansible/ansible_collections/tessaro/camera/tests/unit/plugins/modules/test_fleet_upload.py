# -*- coding: utf-8 -*-
# fleet_upload: the batch file and command line it builds, the rows and summary it returns,
# and check mode, which builds every frame and probes every camera without uploading.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import pytest

from ansible_collections.tessaro.camera.plugins.modules import fleet_upload
from ansible_collections.tessaro.camera.tests.unit.plugins.modules.conftest import (
    FAKE, FRAME, report_row)

CAMERAS = [
    dict(ip='127.0.0.1', channel='10', file='/fw/R7Z42P_a.bin'),
    dict(ip='127.0.0.2', channel='2', file='/fw/with, comma "and quote"/R7Z42P_b.bin'),
    dict(ip='127.0.0.3', file='/fw/R7Z42P_c.bin'),
]

BATCH_TEXT = ('ip,channel,file\n'
              '"127.0.0.1","10","/fw/R7Z42P_a.bin"\n'
              '"127.0.0.2","2","/fw/with, comma ""and quote""/R7Z42P_b.bin"\n'
              '"127.0.0.3","1","/fw/R7Z42P_c.bin"\n')


def rows(*outcomes):
    return [report_row('127.0.0.%d' % number, outcome)
            for number, outcome in enumerate(outcomes, 1)]


def test_cameras_become_a_quoted_batch_file_and_one_batch_run(run_module):
    scene = dict(upload=dict(rc=0, cameras=rows('delivered', 'delivered', 'delivered')))
    run = run_module(fleet_upload.main, dict(cameras=CAMERAS, jobs=2, connect_retries=1), scene)
    assert run.modes() == ['upload']
    assert run.calls[0]['batch'] == BATCH_TEXT
    argv = run.argvs()[0]
    assert argv[:2] == [FAKE, '--batch']
    assert argv[3:-2] == ['--jobs', '2', '--port', '8399', '--retry', '1']
    assert argv[-2] == '--report'


@pytest.mark.parametrize('outcomes, rc, changed, summary, msg', [
    pytest.param(('delivered',) * 3, 0, True, dict(total=3, delivered=3), None,
                 id='all-delivered'),
    pytest.param(('delivered', 'lost', 'delivered'), 5, True, dict(total=3, delivered=2, lost=1),
                 '1 of 3 cameras not delivered: 127.0.0.2: lost: lost: said by the fake',
                 id='one-lost'),
    pytest.param(('connect-failed', 'not-started', 'not-started'), 3, False,
                 {'total': 3, 'connect-failed': 1, 'not-started': 2},
                 '3 of 3 cameras not delivered: 127.0.0.1: connect-failed', id='none-delivered'),
])
def test_rows_and_summary_come_from_the_report(run_module, outcomes, rc, changed, summary, msg):
    scene = dict(upload=dict(rc=rc, cameras=rows(*outcomes)))
    result = run_module(fleet_upload.main, dict(cameras=CAMERAS), scene).result
    assert result['changed'] is changed
    assert result['summary'] == summary
    assert [row['outcome'] for row in result['cameras']] == list(outcomes)
    assert result['cameras'][0]['bytes_acknowledged'] == (
        300007 if outcomes[0] == 'delivered' else None)
    assert result['rc'] == rc
    if msg is None:
        assert not result.get('failed')
    else:
        assert result['failed'] is True
        assert result['msg'].startswith(msg)


def test_batch_file_on_the_relay_is_passed_as_it_is(run_module, tmp_path):
    batch = tmp_path / 'fleet.csv'
    batch.write_text('ip,channel,file\n127.0.0.1,1,R7Z42P_a.bin\n')
    scene = dict(upload=dict(rc=0, cameras=rows('delivered')))
    run = run_module(fleet_upload.main, dict(batch=str(batch), report=str(tmp_path / 'r.json')),
                     scene)
    assert run.argvs()[0][1:3] == ['--batch', str(batch)]
    assert run.result['report'] == str(tmp_path / 'r.json')


@pytest.mark.parametrize('arguments, expected_msg', [
    pytest.param(dict(cameras=CAMERAS, batch='/f.csv'), 'mutually exclusive', id='both'),
    pytest.param(dict(jobs=2), 'one of the following is required: cameras, batch', id='neither'),
    pytest.param(dict(cameras=[dict(ip='127.0.0.1', file='R7Z42P_a.bin')]),
                 'camera 1: file R7Z42P_a.bin is not an absolute path', id='relative-file'),
    pytest.param(dict(cameras=[dict(ip='127.0.0.1', channel='1\n127.0.0.9', file='/a')]),
                 'camera 1: channel holds a line break', id='line-break'),
    pytest.param(dict(cameras=[dict(channel='1', file='/a')]), 'missing required arguments: ip',
                 id='camera-without-ip'),
    pytest.param(dict(batch='/nowhere/fleet.csv'), 'cannot read the batch file', id='no-batch'),
])
def test_arguments_are_checked_before_anything_runs(run_module, arguments, expected_msg):
    run = run_module(fleet_upload.main, arguments)
    assert run.result['failed'] is True
    assert expected_msg in run.result['msg']
    assert run.calls == []


def probe_rows(*outcomes):
    return [dict(ip='127.0.0.%d' % number, outcome=outcome, connectMilliseconds=2)
            for number, outcome in enumerate(outcomes, 1)]


def test_check_mode_probes_every_camera_and_uploads_none(run_module):
    scene = dict(frame=FRAME, probe=dict(rc=0, cameras=probe_rows(*['reachable'] * 3)))
    run = run_module(fleet_upload.main, dict(cameras=CAMERAS), scene, check_mode=True)
    assert run.modes() == ['dry-run'] * 3 + ['probe']
    assert [argv[-1] for argv in run.argvs()[:3]] == [camera['file'] for camera in CAMERAS]
    assert run.calls[3]['batch'] == BATCH_TEXT
    assert run.result['changed'] is True and not run.result.get('failed')
    assert run.result['summary'] == dict(total=3, reachable=3)
    assert run.result['cameras'][1]['frame_sha256'] == 'cd' * 32


def test_check_mode_probes_only_cameras_whose_file_is_good(run_module):
    probed = [dict(ip='127.0.0.2', outcome='reachable', connectMilliseconds=2),
              dict(ip='127.0.0.3', outcome='connect-failed', detail='error: cannot connect')]
    scene = dict(frame=FRAME, refuse_files=['/fw/R7Z42P_a.bin'], probe=dict(rc=3, cameras=probed))
    run = run_module(fleet_upload.main, dict(cameras=CAMERAS), scene, check_mode=True)
    assert run.modes() == ['dry-run'] * 3 + ['probe']
    assert '127.0.0.1' not in run.calls[3]['batch']
    result = run.result
    assert result['failed'] is True and result['changed'] is False
    assert [row['outcome'] for row in result['cameras']] == [
        'refused-file', 'reachable', 'connect-failed']
    assert result['msg'].startswith('2 of 3 cameras not delivered: 127.0.0.1: refused-file')
    assert '127.0.0.3: connect-failed: error: cannot connect' in result['msg']


def test_check_mode_reads_a_batch_file_like_tessaro_cli(run_module, tmp_path):
    batch = tmp_path / 'fleet.csv'
    batch.write_text('\ufeffip,channel,file\n# the lobby\n127.0.0.1, 10 ,fw/R7Z42P_a.bin\n\n'
                     '"127.0.0.2","2","/abs/R7Z42P_b.bin"\n')
    scene = dict(frame=FRAME, probe=dict(rc=0, cameras=probe_rows('reachable', 'reachable')))
    run = run_module(fleet_upload.main, dict(batch=str(batch)), scene, check_mode=True)
    dry_runs = run.argvs()[:2]
    assert [argv[3] for argv in dry_runs] == ['10', '2']
    assert [argv[-1] for argv in dry_runs] == [str(tmp_path / 'fw/R7Z42P_a.bin'),
                                               '/abs/R7Z42P_b.bin']
    assert run.result['changed'] is True
