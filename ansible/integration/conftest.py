# Runs the example playbooks with ansible-playbook against stand-in cameras on loopback; every
# relay and camera host is this machine (ansible_connection=local).

import json
import os
import subprocess

import pytest

from stand_in_cameras import StandInCamera

HERE = os.path.dirname(os.path.abspath(__file__))
ANSIBLE_DIR = os.path.dirname(HERE)
EXAMPLES = os.path.join(ANSIBLE_DIR, 'examples')
BUILD = os.path.abspath(os.environ.get('TESSARO_BUILD', 'build'))
TESSARO_CLI = os.path.join(BUILD, 'bin', 'tessaro-cli')
CAMSIM = os.path.join(BUILD, 'bin', 'tessaro-camsim')

# Two sites of three cameras; each site's firmware carries another model marker.
SITES = {
    'north': dict(subnet='127.77.1', firmware='R7Z42P_4.2.0.bin', channels=['1', '10', 'a']),
    'south': dict(subnet='127.77.2', firmware='R7Z42WRS_2.8.1.bin', channels=['2', '1', '3f']),
}


def camera_names():
    return ['%s-%d' % (site, number) for site in SITES for number in (1, 2, 3)]


def camera_address(name):
    site, number = name.rsplit('-', 1)
    return '%s.%s' % (SITES[site]['subnet'], number)


class Rollout(object):
    """One test's sites: firmware files, an inventory, stand-ins, and playbook runs."""

    def __init__(self, root, examples=EXAMPLES):
        self.root = root
        self.examples = examples
        self.firmware_dir = root / 'firmware'
        self.firmware_dir.mkdir()
        for number, site in enumerate(SITES.values()):
            (self.firmware_dir / site['firmware']).write_bytes(os.urandom(200000 + number * 999))
        self.port = None
        self.cameras = {}

    def start_cameras(self, absent=(), extra=None):
        """A stand-in for every camera but the absent ones; extra options per camera.

        The first takes a free port; the others listen on the same one, each on its address.
        """
        for name in camera_names():
            if name not in absent:
                camera = StandInCamera(CAMSIM, camera_address(name), self.port or 0,
                                       (extra or {}).get(name, ()))
                self.port = camera.port
                self.cameras[name] = camera

    def receptions(self):
        return dict((name, camera.receptions()) for name, camera in self.cameras.items())

    def stop(self):
        for camera in self.cameras.values():
            camera.stop()

    def inventory(self):
        sites = {}
        for site, facts in SITES.items():
            hosts = {}
            for number, channel in zip((1, 2, 3), facts['channels']):
                name = '%s-%d' % (site, number)
                hosts[name] = dict(camera_ip=camera_address(name), channel=channel,
                                   firmware=facts['firmware'])
            relay_dir = self.root / 'relays' / site
            sites['site_' + site] = dict(hosts=hosts, vars=dict(
                site=site, relay='relay-' + site, tessaro_report_dir=str(relay_dir / 'reports')))
        inventory = dict(all=dict(
            vars=dict(ansible_connection='local', ansible_python_interpreter='/usr/bin/python3'),
            children=dict(
                relays=dict(hosts=dict(('relay-' + site, {}) for site in SITES)),
                cameras=dict(children=sites, vars=dict(firmware_dir=str(self.firmware_dir))))))
        if self.port:
            inventory['all']['children']['cameras']['vars']['camera_port'] = self.port
        path = self.root / 'inventory.json'
        path.write_text(json.dumps(inventory, indent=2))
        return str(path)

    def play(self, playbook, *options):
        """Runs an example playbook; its exit status and the json callback's record."""
        record_path = self.root / 'record.json'
        if record_path.exists():
            record_path.unlink()
        environment = dict(os.environ, ANSIBLE_COLLECTIONS_PATH=ANSIBLE_DIR,
                           ANSIBLE_CALLBACK_PLUGINS=os.path.join(HERE, 'callback_plugins'),
                           ANSIBLE_CALLBACKS_ENABLED='task_record', TASK_RECORD=str(record_path),
                           ANSIBLE_RETRY_FILES_ENABLED='false',
                           ANSIBLE_LOCAL_TEMP=str(self.root / 'tmp'),
                           ANSIBLE_REMOTE_TEMP=str(self.root / 'tmp'),
                           ANSIBLE_NOCOLOR='1', ANSIBLE_FORCE_COLOR='0',
                           PATH=os.path.dirname(TESSARO_CLI) + os.pathsep + os.environ['PATH'])
        run = subprocess.run(
            ['ansible-playbook', '-i', self.inventory(), os.path.join(self.examples, playbook),
             '-e', 'fetched_reports=%s' % (self.root / 'fetched')] + list(options),
            cwd=str(self.root), env=environment, capture_output=True, text=True, timeout=300)
        print(run.stdout, run.stderr)
        if not record_path.exists():
            pytest.fail('ansible-playbook recorded nothing:\n%s\n%s' % (run.stdout, run.stderr))
        return run.returncode, json.loads(record_path.read_text())

    def frame(self, site, channel):
        """The frame tessaro-cli would send for this site's firmware and channel."""
        out = self.root / ('frame-%s-%s.bin' % (site, channel))
        subprocess.run([TESSARO_CLI, '--dry-run', '--channel', channel, '--out', str(out),
                        str(self.firmware_dir / SITES[site]['firmware'])],
                       check=True, capture_output=True)
        return out.read_bytes()


def task_waves(record, task_name):
    """Per wave (a task run of one serial batch), the results of the named task by host."""
    return [task['hosts'] for task in record['tasks'] if task['task'] == task_name]


@pytest.fixture
def rollout(tmp_path):
    for program in (TESSARO_CLI, CAMSIM):
        if not os.access(program, os.X_OK):
            pytest.fail('%s is missing: build tessaro-cli and tessaro-camsim first' % program)
    sites = Rollout(tmp_path)
    yield sites
    sites.stop()


def cli_has(option):
    """True when this build's tessaro-cli knows the option."""
    help_text = subprocess.run([TESSARO_CLI, '--help'], capture_output=True, text=True).stdout
    return option in help_text
