# -*- coding: utf-8 -*-
# skip_delivered: a camera whose kept record (report, journal left behind, REPORT.kept.json)
# says it got this very frame on this port (the camera's own, or the run's) is not sent to again;
# any difference sends it. The kept records here are near-copies of what tessaro-cli printed
# (fixtures/).

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

import pytest

from ansible_collections.tessaro.camera.plugins.modules import firmware_upload, fleet_upload
from ansible_collections.tessaro.camera.tests.unit.plugins.modules.conftest import (
    captured, captured_row)

CAMERA = dict(ip='127.0.0.1', channel='10', src='/fw/R7Z42P_a.bin')
SHA256 = captured_row('dry-run')['sha256']


def keep(tmp_path, report=True, port=8399, journal=None, own_port=None, **changes):
    """A kept report of one delivered upload to CAMERA, changed as asked, the camera on its own
    port own_port or else on the kept port; its path."""
    path = tmp_path / 'kept.json'
    if report:
        document = json.loads(captured('upload-delivered')['stdout'])
        document['cameras'][0].update(changes, port=own_port)
        path.write_text(json.dumps(document))
    if port is not None:
        (tmp_path / 'kept.json.kept.json').write_text(json.dumps(dict(port=port, carried=[])))
    if journal is not None:
        (tmp_path / 'kept.json.journal').write_text(''.join(
            json.dumps(line) + '\n' for line in journal))
    return str(path)


JOURNAL_HEADER = {'tool': 'tessaro-cli journal', 'cameras': [
    dict(ip='127.0.0.1', channel='10', file='/fw/R7Z42P_a.bin')]}
STARTED = {'camera': 0, 'event': 'frame-started', 'at': '2026-12-13T01:00:00.000Z'}
ENDED = {'camera': 0, 'event': 'ended', 'outcome': 'delivered', 'sha256': SHA256,
         'at': '2026-12-13T01:00:02.000Z'}


@pytest.mark.parametrize('kept, task, skipped', [
    pytest.param({}, {}, True, id='same-frame-and-port'),
    pytest.param({}, dict(port=9000), False, id='other-port'),
    pytest.param(dict(channelByte=2), {}, False, id='other-channel-byte'),
    pytest.param({}, dict(ip='127.0.0.9'), False, id='other-camera'),
    pytest.param(dict(sha256='00' * 32), {}, False, id='other-file'),
    pytest.param(dict(outcome='lost'), {}, False, id='lost'),
    pytest.param(dict(port=None), {}, False, id='port-not-kept'),
    pytest.param(dict(journal=[JOURNAL_HEADER, STARTED]), {}, False, id='journal-not-ended'),
    pytest.param(dict(report=False, journal=[JOURNAL_HEADER, STARTED, ENDED]), {}, True,
                 id='journal-delivered'),
])
def test_firmware_upload_skips_only_the_very_frame_kept_as_delivered(run_module, tmp_path, kept,
                                                                     task, skipped):
    report = keep(tmp_path, **kept)
    run = run_module(firmware_upload.main, dict(CAMERA, report=report, skip_delivered=True,
                                                **task))
    result = run.result
    assert not result.get('failed')
    if skipped:
        assert run.modes() == ['dry-run']
        assert result['changed'] is False and result['outcome'] == 'skipped'
        assert result['finished'] in (captured_row('upload-delivered')['finished'], ENDED['at'])
    else:
        assert run.modes() == ['dry-run', 'upload']
        assert result['changed'] is True and result['outcome'] == 'delivered'
        kept_port = json.loads((tmp_path / 'kept.json.kept.json').read_text())['port']
        assert kept_port == task.get('port', 8399)


def test_firmware_upload_run_twice_uploads_once(run_module, tmp_path):
    task = dict(CAMERA, report=str(tmp_path / 'r.json'), skip_delivered=True)
    first = run_module(firmware_upload.main, task)
    second = run_module(firmware_upload.main, task)
    assert first.modes() == ['dry-run', 'upload'] and first.result['changed'] is True
    assert second.modes() == ['dry-run'] and second.result['changed'] is False
    assert second.result['finished'] == first.result['finished']


def test_check_mode_skips_as_the_real_run_would(run_module, tmp_path):
    run = run_module(firmware_upload.main, dict(CAMERA, report=keep(tmp_path),
                                                skip_delivered=True), check_mode=True)
    assert run.modes() == ['dry-run']
    assert run.result['outcome'] == 'skipped' and run.result['changed'] is False


@pytest.mark.parametrize('module', [firmware_upload, fleet_upload], ids=['firmware', 'fleet'])
def test_skip_delivered_needs_a_report(run_module, module):
    arguments = dict(CAMERA) if module is firmware_upload else dict(
        cameras=[dict(ip='127.0.0.1', file='/fw/R7Z42P_a.bin')])
    run = run_module(module.main, dict(arguments, skip_delivered=True))
    assert run.result['failed'] is True and 'report' in run.result['msg']
    assert run.calls == []


FLEET = [dict(ip='127.0.0.%d' % number, channel='10', file='/fw/R7Z42P_a.bin')
         for number in (1, 2, 3)]


def test_fleet_sends_only_cameras_not_kept_as_delivered(run_module, tmp_path):
    task = dict(cameras=FLEET, report=keep(tmp_path), skip_delivered=True)
    first = run_module(fleet_upload.main, task)
    assert first.modes() == ['dry-run'] * 3 + ['upload']
    assert '127.0.0.1' not in first.calls[3]['batch']
    assert [row['outcome'] for row in first.result['cameras']] == [
        'skipped', 'delivered', 'delivered']
    assert first.result['changed'] is True
    assert first.result['summary'] == dict(total=3, skipped=1, delivered=2)
    # The report now holds only .2 and .3; .1 is carried beside it and still skipped.
    second = run_module(fleet_upload.main, task)
    assert second.modes() == ['dry-run'] * 3
    assert second.result['changed'] is False and not second.result.get('failed')
    assert second.result['summary'] == dict(total=3, skipped=3)


ROUTER_JOURNAL = [dict(JOURNAL_HEADER, cameras=[
    dict(ip='127.0.0.7', channel='10', file='/fw/R7Z42P_a.bin', port=8401)]), STARTED, ENDED]


@pytest.mark.parametrize('kept, sent', [
    pytest.param(dict(own_port=8401), ['127.0.0.7:8402', '127.0.0.7'], id='its-own-port'),
    # A kept entry without a port of its own was on the kept run's port, here the task's.
    pytest.param({}, ['127.0.0.7:8401', '127.0.0.7:8402'], id='the-runs-port'),
    pytest.param(dict(report=False, journal=ROUTER_JOURNAL), ['127.0.0.7:8402', '127.0.0.7'],
                 id='its-own-port-in-a-journal'),
])
def test_fleet_skips_a_camera_by_its_address_and_port(run_module, tmp_path, kept, sent):
    cameras = [dict(ip='127.0.0.7', channel='10', file='/fw/R7Z42P_a.bin', port=port)
               for port in (8401, 8402, None)]
    task = dict(cameras=cameras, report=keep(tmp_path, ip='127.0.0.7', **kept),
                skip_delivered=True)
    first = run_module(fleet_upload.main, task)
    assert first.modes() == ['dry-run'] * 3 + ['upload']
    rows = first.result['cameras']
    assert ['%s:%s' % (row['ip'], row['port']) if row['port'] else row['ip']
            for row in rows if row['outcome'] == 'delivered'] == sent
    assert [row['port'] for row in rows] == [8401, 8402, None]
    assert first.result['summary'] == dict(total=3, skipped=1, delivered=2)
    # The camera skipped is carried with its port; the report holds the other two.
    second = run_module(fleet_upload.main, task)
    assert second.modes() == ['dry-run'] * 3
    assert second.result['summary'] == dict(total=3, skipped=3)
    assert [row['port'] for row in second.result['cameras']] == [8401, 8402, None]
