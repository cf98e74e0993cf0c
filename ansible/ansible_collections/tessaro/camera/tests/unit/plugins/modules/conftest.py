# -*- coding: utf-8 -*-
# Runs a module's main() in this process, as Ansible would on the relay, with tessaro-cli
# replaced by fake_tessaro_cli.py; hands back the module's result and the fake's calls.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

import pytest

from ansible.module_utils import basic
from ansible.module_utils.common.text.converters import to_bytes

FAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fake_tessaro_cli.py')

# The frame a dry run of the fake describes.
FRAME = dict(modelCode=1, channelByte=0x10, frameBytes=300007, sha256='ab' * 32,
             frameSha256='cd' * 32)


def report_row(ip, outcome, **fields):
    """One camera of a tessaro-cli report, as the real one writes it."""
    delivered = outcome == 'delivered'
    row = dict(ip=ip, channel='10', channelByte=16, modelCode=1, file='/fw/R7Z42P_a.bin',
               fileSize=300000, sha256='ab' * 32, frameBytes=300007,
               bytesAcknowledged=300007 if delivered else None, outcome=outcome, message='',
               detail='%s: said by the fake' % outcome, attempts=1,
               started='2026-01-01T00:00:00.000Z', finished='2026-01-01T00:00:02.000Z',
               throughputMBps=10.5 if delivered else None)
    row.update(fields)
    return row


class ModuleRun(object):
    def __init__(self, result, calls):
        self.result = result
        self.calls = calls

    def argvs(self):
        return [call['argv'] for call in self.calls]

    def modes(self):
        """Which kind of run each call was: dry-run, probe or upload."""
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
