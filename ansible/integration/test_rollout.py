# The rollout of docs/ansible.md, played against stand-in cameras: waves that deliver every
# frame byte for byte, check mode that sends nothing, a dead canary that stops the rollout,
# and a camera that resets part-way, which fails alone and comes back lost (and changed).

import json

import pytest

from conftest import SITES, camera_names, cli_has, task_waves
from stand_in_cameras import frame_header

UPLOAD = "Upload the firmware through the site's relay"


def lowered(fields):
    return dict((name, value.lower()) for name, value in fields.items())


def assert_byte_exact(rollout, name, received):
    site, number = name.rsplit('-', 1)
    expected = frame_header(rollout.frame(site, SITES[site]['channels'][int(number) - 1]))
    assert len(received) == 1, '%s: %d connections' % (name, len(received))
    shown = dict((field, received[0].get(field)) for field in expected)
    assert lowered(shown) == lowered(expected), name


def upload_results(record):
    results = {}
    for wave in task_waves(record, UPLOAD):
        results.update(wave)
    return results


def test_rollout_goes_in_waves_and_every_frame_arrives_byte_exact(rollout):
    rollout.start_cameras()
    rc, record = rollout.play('rollout.yml')
    receptions = rollout.receptions()
    assert rc == 0, json.dumps(record)

    waves = task_waves(record, UPLOAD)
    assert [len(wave) for wave in waves] == [1, 1, 4]
    assert list(waves[0]) == ['north-1']
    for earlier, later in zip(waves, waves[1:]):
        assert max(result['finished'] for result in earlier.values()) <= min(
            result['started'] for result in later.values())
    results = upload_results(record)
    assert sorted(results) == sorted(camera_names())
    for name, result in results.items():
        assert result['changed'] is True and result['outcome'] == 'delivered', name
        assert result['bytes_acknowledged'] == result['frame_bytes'], name
        assert_byte_exact(rollout, name, receptions[name])

    rc, record = rollout.play('fetch-reports.yml')
    assert rc == 0
    for name in camera_names():
        site = name.split('-')[0]
        report = json.loads((rollout.root / 'fetched' / site / (name + '.json')).read_text())
        assert [camera['outcome'] for camera in report['cameras']] == ['delivered'], name


def test_check_mode_sends_no_byte(rollout):
    if not cli_has('--probe'):
        pytest.skip('this build of tessaro-cli has no --probe yet')
    rollout.start_cameras()
    rc, record = rollout.play('rollout.yml', '--check')
    receptions = rollout.receptions()
    assert rc == 0, json.dumps(record)
    results = upload_results(record)
    assert sorted(results) == sorted(camera_names())
    for name, result in results.items():
        assert result['changed'] is True and result['outcome'] == 'reachable', name
        assert [reception['bytes received'] for reception in receptions[name]] == ['0'], name
    assert not (rollout.root / 'relays' / 'north' / 'reports').exists()


def test_dead_canary_stops_the_rollout_before_any_other_camera(rollout):
    rollout.start_cameras(absent=['north-1'])
    rc, record = rollout.play('rollout.yml')
    receptions = rollout.receptions()
    assert rc != 0
    results = upload_results(record)
    assert list(results) == ['north-1']
    assert results['north-1']['failed'] is True
    assert results['north-1']['outcome'] == 'connect-failed'
    assert dict((name, got) for name, got in receptions.items() if got) == {}


def test_resetting_camera_fails_only_its_own_task_and_comes_back_lost(rollout):
    # south-3 is in the last wave, with three cameras that must still be delivered.
    rollout.start_cameras(extra={'south-3': ['--reset-after', '60000']})
    rc, record = rollout.play('rollout.yml')
    receptions = rollout.receptions()
    assert rc != 0
    results = upload_results(record)
    assert sorted(results) == sorted(camera_names())
    lost = results.pop('south-3')
    # Bytes reached the camera before it reset: the task changed it, and failed.
    assert lost['failed'] is True and lost['changed'] is True
    assert lost['outcome'] == 'lost'
    assert lost['msg'].startswith('127.77.2.3: lost')
    assert receptions['south-3'][0]['frame'] == 'incomplete'
    for name, result in results.items():
        assert not result.get('failed') and result['outcome'] == 'delivered', name
        assert_byte_exact(rollout, name, receptions[name])

    rollout.play('fetch-reports.yml')
    report = json.loads((rollout.root / 'fetched' / 'south' / 'south-3.json').read_text())
    assert report['cameras'][0]['outcome'] == 'lost'
