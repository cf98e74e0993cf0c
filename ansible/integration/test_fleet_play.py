# fleet_upload in a play: one tessaro-cli --batch on the site's relay for its three cameras,
# every frame byte-exact, the summary and rows in the task's result; cameras behind one router
# address, a port each, each getting its own frame (in check mode, its own probe), listed in the
# task or in a batch file that tessaro-cli reads.

import json
import os

import pytest

from conftest import CAMSIM, Rollout, camera_address, camera_names
from stand_in_cameras import StandInCamera, frame_header
from test_rollout import assert_byte_exact, lowered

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


# One address for three stand-ins: two on ports of their own, one on the task's port.
ROUTER = '127.77.3.1'
ROUTER_CHANNELS = ('1', '10', 'a')

ROUTER_PLAY = '''
- hosts: relay-north
  gather_facts: false
  tasks:
    - name: Upload to the cameras behind one address
      tessaro.camera.fleet_upload:
        %s: %s
        port: %d
'''


def batch_file(folder, cameras):
    """The cameras as a person writes a batch file: a BOM, a header in capitals, a comment, a
    blank line, files beside the list, and the port column empty for the run's port."""
    lines = ['\ufeffIP,Channel,File,Port', '# behind the lobby router', '']
    lines += ['%s, %s ,%s,%s' % (camera['ip'], camera['channel'], os.path.basename(camera['file']),
                                 '' if camera['port'] is None else camera['port'])
              for camera in cameras]
    path = os.path.join(folder, 'router.csv')
    with open(path, 'w', encoding='utf-8') as batch:
        batch.write('\r\n'.join(lines) + '\r\n')
    return path


@pytest.mark.parametrize('source', ['cameras', 'batch'])
@pytest.mark.parametrize('check', [False, True], ids=['real-run', 'check-mode'])
def test_one_address_on_several_ports_is_as_many_cameras(tmp_path, check, source):
    (tmp_path / 'plays').mkdir()
    sites = Rollout(tmp_path, examples=str(tmp_path / 'plays'))
    firmware = str(sites.firmware_dir / 'R7Z42P_4.2.0.bin')
    stand_ins = []
    try:
        for _ in ROUTER_CHANNELS:
            stand_ins.append(StandInCamera(CAMSIM, ROUTER, 0))
        own_ports = [camera.port for camera in stand_ins[:2]] + [None]
        cameras = [dict(ip=ROUTER, channel=channel, file=firmware, port=port)
                   for channel, port in zip(ROUTER_CHANNELS, own_ports)]
        listed = json.dumps(cameras) if source == 'cameras' else batch_file(
            str(sites.firmware_dir), cameras)
        (tmp_path / 'plays' / 'router.yml').write_text(ROUTER_PLAY % (
            source, listed, stand_ins[2].port))
        rc, record = sites.play('router.yml', *(['--check'] if check else []))
        receptions = [camera.receptions() for camera in stand_ins]
    finally:
        for camera in stand_ins:
            camera.stop()
    assert rc == 0, json.dumps(record)
    result = record['tasks'][0]['hosts']['relay-north']
    assert [(row['ip'], row['port'], row['channel'], row['file']) for row in result['cameras']] == [
        (ROUTER, port, camera['channel'], firmware) for port, camera in zip(own_ports, cameras)]
    if check:
        assert result['summary'] == dict(total=3, reachable=3)
        assert [[got['bytes received'] for got in received] for received in receptions] == [
            ['0']] * 3
        return
    assert result['summary'] == dict(total=3, delivered=3)
    for channel, received in zip(ROUTER_CHANNELS, receptions):
        expected = frame_header(sites.frame('north', channel))
        assert len(received) == 1, channel
        assert lowered(dict((field, received[0].get(field)) for field in expected)) == lowered(
            expected), channel
