# rollout-per-site.yml against stand-ins: each site's relay runs one batch with its own canary
# and failure limit, so a dead canary stops its own site only; skip_delivered makes a second
# run send nothing that was delivered, and so resumes a rollout after a failure.

import json

from conftest import CAMSIM, camera_address, camera_names
from stand_in_cameras import StandInCamera
from test_rollout import assert_byte_exact

UPLOAD = "Upload to the site's cameras, canary first"


def site_results(record):
    return [task['hosts'] for task in record['tasks'] if task['task'] == UPLOAD][0]


def play(rollout):
    # Each camera's camera_port (the inventory's) goes into its site's batch with it.
    return rollout.play('rollout-per-site.yml', '-e', 'tessaro_report_dir=%s' % (rollout.root / 'relays' / 'reports'))


def test_dead_canary_stops_its_own_site_while_the_other_completes(rollout):
    rollout.start_cameras(absent=['south-1'])
    rc, record = play(rollout)
    receptions = rollout.receptions()
    assert rc != 0
    results = site_results(record)
    north, south = results['relay-north'], results['relay-south']
    assert not north.get('failed') and north['summary'] == dict(total=3, delivered=3)
    for name in ('north-1', 'north-2', 'north-3'):
        assert_byte_exact(rollout, name, receptions[name])
    assert south['failed'] is True and south['rc'] == 8
    assert south['msg'].startswith('the batch halted: the canary 127.77.2.1 was not delivered')
    assert [(row['outcome'], row['port']) for row in south['cameras']] == [
        ('connect-failed', rollout.port), ('not-started', rollout.port),
        ('not-started', rollout.port)]
    assert receptions['south-2'] == [] and receptions['south-3'] == []


def test_running_again_resumes_and_sends_every_camera_exactly_one_frame(rollout):
    rollout.start_cameras(absent=['south-1'])
    first_rc, _ = play(rollout)
    # The canary comes back; the second run sends only what the records do not show delivered.
    late = StandInCamera(CAMSIM, camera_address('south-1'), rollout.port)
    rollout.cameras['south-1'] = late
    rc, record = play(rollout)
    receptions = rollout.receptions()
    assert first_rc != 0 and rc == 0, json.dumps(record)
    results = site_results(record)
    assert [row['outcome'] for row in results['relay-north']['cameras']] == ['skipped'] * 3
    assert results['relay-north']['changed'] is False
    assert [row['outcome'] for row in results['relay-south']['cameras']] == ['delivered'] * 3
    for name in camera_names():
        assert_byte_exact(rollout, name, receptions[name])
