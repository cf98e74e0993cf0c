# The relay role with a binary: copied where asked, and its version checked only when one
# is wanted. The binary is a stand-in that answers --version as tessaro-cli does.

import os
import subprocess

import pytest

from conftest import TESSARO_CLI, Rollout, cli_has

PLAY = '''
- hosts: relays
  gather_facts: false
  roles:
    - role: tessaro.camera.relay
'''

STAND_IN = '#!/bin/sh\n[ "$1" = --version ] && echo "tessaro-cli 1.2.0"\n'


@pytest.mark.parametrize('wanted, fails', [
    pytest.param('', False, id='no-version-wanted'),
    pytest.param('1.2.0', False, id='version-matches'),
    pytest.param('1.3.0', True, id='version-differs'),
])
def test_relay_gets_the_binary_and_its_version_is_checked(tmp_path, wanted, fails):
    binary = tmp_path / 'built-tessaro-cli'
    binary.write_text(STAND_IN)
    binary.chmod(0o755)
    installed = tmp_path / 'relay' / 'tessaro-cli'
    installed.parent.mkdir()
    (tmp_path / 'examples').mkdir()
    (tmp_path / 'examples' / 'relay.yml').write_text(PLAY)
    sites = Rollout(tmp_path, examples=str(tmp_path / 'examples'))
    rc, record = sites.play('relay.yml', '-e', 'tessaro_relay_binary=%s' % binary,
                            '-e', 'tessaro_relay_cli_path=%s' % installed,
                            '-e', 'tessaro_relay_version=%s' % wanted)
    assert os.access(str(installed), os.X_OK)
    assert installed.read_text() == STAND_IN
    checks = [task['hosts'] for task in record['tasks']
              if task['task'].endswith(': Check the version on the relay')]
    if fails:
        assert rc != 0
        assert 'says "tessaro-cli 1.2.0", not version 1.3.0' in checks[0]['relay-north']['msg']
    else:
        assert rc == 0
        facts = [task['hosts'] for task in record['tasks']
                 if task['task'].endswith(': Tell later tasks where tessaro-cli is')]
        assert facts[0]['relay-north']['ansible_facts']['tessaro_cli'] == str(installed)


def test_relay_gets_this_build_of_tessaro_cli(tmp_path):
    if not cli_has('--version'):
        pytest.skip('this build of tessaro-cli has no --version yet')
    installed = tmp_path / 'relay' / 'tessaro-cli'
    installed.parent.mkdir()
    (tmp_path / 'plays').mkdir()
    (tmp_path / 'plays' / 'relay.yml').write_text(PLAY)
    version = subprocess.run([TESSARO_CLI, '--version'], capture_output=True, text=True,
                             check=True).stdout.split()[-1]
    rc, record = Rollout(tmp_path, examples=str(tmp_path / 'plays')).play(
        'relay.yml', '-e', 'tessaro_relay_binary=%s' % TESSARO_CLI,
        '-e', 'tessaro_relay_cli_path=%s' % installed, '-e', 'tessaro_relay_version=%s' % version)
    assert rc == 0
    assert installed.read_bytes() == open(TESSARO_CLI, 'rb').read()
