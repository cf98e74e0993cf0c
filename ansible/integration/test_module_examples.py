# The modules' EXAMPLES, as ansible-doc shows them, played with --check against stand-in
# cameras: the site's addresses and folders become the stand-ins' and the test's, the port
# comes from module_defaults, and the cameras behind a router address, a port each, become
# stand-ins on one address; every task passes and no camera gets a byte.

import os
import re

import pytest
import yaml

from conftest import ANSIBLE_DIR, CAMSIM, Rollout
from stand_in_cameras import StandInCamera

MODULES = os.path.join(ANSIBLE_DIR, 'ansible_collections', 'tessaro', 'camera', 'plugins',
                       'modules')

# Module -> the host its examples run for: a camera of the inventory, or the site's relay.
EXAMPLE_HOSTS = {'firmware_upload': 'north-1', 'fleet_upload': 'relay-north'}

# The router address of the examples, the ports it forwards, and the one address their
# stand-ins share here.
ROUTER, FORWARDED_PORTS, STAND_IN_ROUTER = '203.0.113.7', (8401, 8402), '127.77.3.1'


def examples_of(module):
    with open(os.path.join(MODULES, module + '.py')) as source:
        text = source.read()
    return re.search(r"^EXAMPLES = r'''\n(.*?)^'''", text, re.DOTALL | re.MULTILINE).group(1)


def localised(text, sites, reports, forwarded):
    """The examples with the site north's cameras and folders made this test's, and the
    router's forwarded ports those of the stand-ins in forwarded (port -> stand-in)."""
    text = re.sub(r'\b10\.20\.0\.1(\d)\b', r'127.77.1.\1', text)
    text = text.replace(ROUTER, STAND_IN_ROUTER)
    for port, camera in forwarded.items():
        text = re.sub(r'\bport: %d\b' % port, 'port: %d' % camera.port, text)
    return text.replace('/srv/firmware', str(sites.firmware_dir)).replace(
        '/var/lib/tessaro/reports', str(reports))


@pytest.mark.parametrize('module', sorted(EXAMPLE_HOSTS))
def test_module_examples_pass_in_check_mode_and_send_nothing(tmp_path, module):
    plays = tmp_path / 'plays'
    plays.mkdir()
    reports = tmp_path / 'reports'
    reports.mkdir()
    sites = Rollout(tmp_path, examples=str(plays))
    (sites.firmware_dir / 'fleet.csv').write_text(
        'ip,channel,file\n127.77.1.1,1,R7Z42P_4.2.0.bin\n127.77.1.3,a,R7Z42P_4.2.0.bin\n')
    forwarded = {}
    try:
        sites.start_cameras()
        for port in FORWARDED_PORTS:
            forwarded[port] = StandInCamera(CAMSIM, STAND_IN_ROUTER, 0)
        tasks = yaml.safe_load(localised(examples_of(module), sites, reports, forwarded))
        play = [dict(hosts=EXAMPLE_HOSTS[module], gather_facts=False, tasks=tasks,
                     module_defaults={'tessaro.camera.' + module: dict(port=sites.port)})]
        (plays / 'examples.yml').write_text(yaml.safe_dump(play))
        rc, record = sites.play('examples.yml', '--check')
        receptions = sites.receptions()
        receptions.update((port, camera.receptions()) for port, camera in forwarded.items())
    finally:
        sites.stop()
        for camera in forwarded.values():
            camera.stop()
    assert rc == 0
    names = [task['task'] for task in record['tasks']]
    assert names == [task['name'] for task in tasks]
    for task in record['tasks']:
        for result in task['hosts'].values():
            assert not result.get('failed'), (task['task'], result)
    probed = [reception for got in receptions.values() for reception in got]
    assert probed, 'the examples probed no camera'
    assert [reception['bytes received'] for reception in probed] == ['0'] * len(probed)
    if module == 'fleet_upload':
        # The cameras behind the router are probed each on its own port.
        assert [len(receptions[port]) for port in FORWARDED_PORTS] == [1, 1]
    assert os.listdir(str(reports)) == []
