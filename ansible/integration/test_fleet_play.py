# fleet_upload in a play: one tessaro-cli --batch on the site's relay for its three cameras,
# every frame byte-exact, the summary and rows in the task's result.

import json

from conftest import Rollout, camera_address, camera_names
from test_rollout import assert_byte_exact

PLAY = '''
- hosts: relay-north
  gather_facts: false
  tasks:
    - name: Upload to the site's cameras in one batch
      tessaro.camera.fleet_upload:
        cameras: %s
        jobs: 2
        port: "{{ hostvars['north-1'].camera_port }}"
'''


def test_one_batch_delivers_the_whole_site(tmp_path):
    (tmp_path / 'plays').mkdir()
    sites = Rollout(tmp_path, examples=str(tmp_path / 'plays'))
    north = [name for name in camera_names() if name.startswith('north')]
    cameras = [dict(ip=camera_address(name), channel=channel,
                    file=str(sites.firmware_dir / 'R7Z42P_4.2.0.bin'))
               for name, channel in zip(north, ['1', '10', 'a'])]
    (tmp_path / 'plays' / 'fleet.yml').write_text(PLAY % json.dumps(cameras))
    try:
        sites.start_cameras()
        rc, record = sites.play('fleet.yml')
        receptions = sites.receptions()
    finally:
        sites.stop()
    assert rc == 0
    result = [task['hosts'] for task in record['tasks']
              if task['task'] == "Upload to the site's cameras in one batch"][0]['relay-north']
    assert result['changed'] is True
    assert result['summary'] == dict(total=3, delivered=3)
    assert [row['ip'] for row in result['cameras']] == [camera['ip'] for camera in cameras]
    for name in north:
        assert_byte_exact(sites, name, receptions[name])
