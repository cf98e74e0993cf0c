# -*- coding: utf-8 -*-
# Runs a module's main() in this process, as Ansible would on the relay, with tessaro-cli
# replaced by fake_tessaro_cli.py, which answers with what the real one printed (fixtures/);
# hands back the module's result and the fake's calls.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

import pytest

from ansible.module_utils import basic
from ansible.module_utils.common import warnings
from ansible.module_utils.common.text.converters import to_bytes

FAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fake_tessaro_cli.py')
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures')


def captured(name):
    """What the real tessaro-cli printed in one case of fixtures/: argv, rc, stdout, stderr."""
    with open(os.path.join(FIXTURES, name + '.json')) as fixture:
        return json.load(fixture)


def captured_row(name, outcome=None):
    """One camera's entry of a captured record, the first with that outcome if one is named."""
    rows = json.loads(captured(name)['stdout'])['cameras']
    return [row for row in rows if outcome in (None, row['outcome'])][0]


class ModuleRun(object):
    def __init__(self, result, calls):
        self.result = result
        self.calls = calls

    def argvs(self):
        return [call['argv'] for call in self.calls]

    def modes(self):
        """Which kind of run each call was: dry-run, probe or upload; each with --json."""
        assert all(argv[1] == '--json' for argv in self.argvs())
        return ['dry-run' if '--dry-run' in argv else 'probe' if '--probe' in argv else 'upload'
                for argv in self.argvs()]


@pytest.fixture
def run_module(tmp_path, monkeypatch, capsys):
    log = tmp_path / 'calls.jsonl'

    def run(main, arguments, scene=None, check_mode=False, executable=FAKE):
        arguments = dict(arguments)
        if executable:
            arguments.setdefault('executable', executable)
        arguments.update(_ansible_check_mode=check_mode, _ansible_remote_tmp=str(tmp_path),
                         _ansible_keep_remote_files=False)
        # Warnings gather in a module-wide list; each run starts with none.
        monkeypatch.setattr(warnings, '_global_warnings', [])
        monkeypatch.setenv('FAKE_TESSARO_LOG', str(log))
        monkeypatch.setenv('FAKE_TESSARO_SCENE', json.dumps(scene or {}))
        monkeypatch.setattr(basic, '_ANSIBLE_ARGS',
                            to_bytes(json.dumps(dict(ANSIBLE_MODULE_ARGS=arguments))))
        log.write_text('')
        with pytest.raises(SystemExit):
            main()
        result = json.loads(capsys.readouterr().out)
        calls = [json.loads(line) for line in log.read_text().splitlines()]
        return ModuleRun(result, calls)

    return run
