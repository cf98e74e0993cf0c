# docs/ansible.md shows the example files as they are tested, not copies that drift.

import os
import re
import subprocess

import pytest

from conftest import ANSIBLE_DIR, EXAMPLES

DOC = os.path.join(os.path.dirname(ANSIBLE_DIR), 'docs', 'ansible.md')


@pytest.mark.parametrize('name', sorted(os.listdir(EXAMPLES)))
def test_docs_show_the_example_file_whole(name):
    with open(os.path.join(EXAMPLES, name)) as example, open(DOC) as doc:
        text = doc.read()
        assert '`%s`:\n\n```yaml\n%s```' % (name, example.read()) in text


@pytest.mark.parametrize('playbook', ['relays.yml', 'rollout.yml', 'fetch-reports.yml',
                                      'rollout-per-site.yml'])
def test_example_playbooks_pass_the_syntax_check(playbook):
    environment = dict(os.environ, ANSIBLE_COLLECTIONS_PATH=ANSIBLE_DIR)
    run = subprocess.run(['ansible-playbook', '--syntax-check', '-i',
                          os.path.join(EXAMPLES, 'inventory.yml'), os.path.join(EXAMPLES, playbook)],
                         env=environment, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr


def test_relays_example_installs_this_version_of_the_package():
    with open(os.path.join(os.path.dirname(ANSIBLE_DIR), 'CMakeLists.txt')) as cmake:
        version = re.search(r'project\(Tessaro VERSION ([0-9.]+)', cmake.read()).group(1)
    with open(os.path.join(EXAMPLES, 'relays.yml')) as relays:
        text = relays.read()
    assert 'tessaro_relay_deb: dist/tessaro_%s_amd64.deb\n' % version in text
    assert 'tessaro_relay_version: %s\n' % version in text
