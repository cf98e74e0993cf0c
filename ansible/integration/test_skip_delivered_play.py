# skip_delivered in a play, for both modules: the same play run twice sends the camera exactly
# one frame; the second run is ok, not changed, and says skipped with the first run's time.

import json

import pytest

from conftest import Rollout, camera_address
from test_rollout import assert_byte_exact

TASK = 'Upload unless the kept record says delivered'

PLAYS = {
    'firmware_upload': '''
- hosts: relay-north
  gather_facts: false
  tasks:
    - name: %s
      tessaro.camera.firmware_upload:
        ip: %s
        channel: "10"
        src: %s
        port: %d
        skip_delivered: true
        report: %s
''',
    'fleet_upload': '''
- hosts: relay-north
  gather_facts: false
  tasks:
    - name: %s
      tessaro.camera.fleet_upload:
        cameras: [{ip: %s, channel: "10", file: %s}]
        port: %d
        skip_delivered: true
        report: %s
''',
}


def outcome_of(result):
    return result['cameras'][0] if 'cameras' in result else result


@pytest.mark.parametrize('module', sorted(PLAYS))
def test_two_runs_send_one_frame(tmp_path, module):
    (tmp_path / 'plays').mkdir()
    sites = Rollout(tmp_path, examples=str(tmp_path / 'plays'))
    try:
        sites.start_cameras()
        (tmp_path / 'plays' / 'skip.yml').write_text(PLAYS[module] % (
            TASK, camera_address('north-2'), sites.firmware_dir / 'R7Z42P_4.2.0.bin', sites.port,
            tmp_path / 'north-2.json'))
        runs = [sites.play('skip.yml') for _ in range(2)]
        receptions = sites.receptions()
    finally:
        sites.stop()
    results = []
    for rc, record in runs:
        assert rc == 0, json.dumps(record)
        results.append([task['hosts']['relay-north'] for task in record['tasks']
                        if task['task'] == TASK][0])
    first, second = results
    assert first['changed'] is True and outcome_of(first)['outcome'] == 'delivered'
    assert second['changed'] is False and outcome_of(second)['outcome'] == 'skipped'
    assert outcome_of(second)['finished'] == outcome_of(first)['finished']
    assert_byte_exact(sites, 'north-2', receptions['north-2'])
