# -*- coding: utf-8 -*-
# The shared readers: a dry run's text and a batch file, as tessaro-cli writes and reads them.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import pytest

from ansible_collections.tessaro.camera.plugins.module_utils import fleet_list, tessaro_cli

# What tessaro-cli --dry-run prints for a 300000-byte file on channel 10.
DRY_RUN_OUTPUT = '''model code:   1
channel byte: 0x10
frame length: 300007 bytes
file sha256:  6a8f7376e78e0e376bac6c0487552cadf141501f2684634491b509d148fb5b45
frame sha256: 3fb55a6036b1a0f0425c3fae284827f8ca50bcbbf21f9870a44105ae0f66a4dc
'''


def test_dry_run_text_becomes_the_frame_fields():
    assert tessaro_cli.parse_dry_run(DRY_RUN_OUTPUT) == dict(
        model_code=1, channel_byte=0x10, frame_bytes=300007,
        sha256='6a8f7376e78e0e376bac6c0487552cadf141501f2684634491b509d148fb5b45',
        frame_sha256='3fb55a6036b1a0f0425c3fae284827f8ca50bcbbf21f9870a44105ae0f66a4dc')


@pytest.mark.parametrize('cameras', [
    pytest.param([dict(ip='127.0.0.1', channel='a', file='/fw/R7Z42P_1.bin')], id='plain'),
    pytest.param([dict(ip='127.0.0.1', channel='1', file='/fw/a,b "c"/R7Z42P_1.bin'),
                  dict(ip='127.0.0.2', channel='2', file='/fw/ lead and trail /R7Z42P_2.bin')],
                 id='commas-quotes-spaces'),
])
def test_batch_file_written_reads_back_the_same(tmp_path, cameras):
    path = fleet_list.write_batch(str(tmp_path / 'fleet.csv'), cameras)
    assert fleet_list.read_batch(path) == cameras


def test_batch_line_with_too_few_fields_is_refused(tmp_path):
    path = tmp_path / 'fleet.csv'
    path.write_text('127.0.0.1,R7Z42P_1.bin\n')
    with pytest.raises(ValueError, match='line 1 has 2 fields'):
        fleet_list.read_batch(str(path))
