# -*- coding: utf-8 -*-
# The shared pieces: the option rules read against tessaro-cli's own refusals, the JSON document
# told from anything else, and a batch file as tessaro-cli reads it, with the port
# column when a camera has a port of its own.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import pytest

from ansible_collections.tessaro.camera.plugins.module_utils import (
    fleet_list, option_rules, tessaro_cli)
from ansible_collections.tessaro.camera.tests.unit.plugins.modules.conftest import captured

NAMES = dict(tessaro_cli.OPTION_NAMES, **{'--ip': 'ip', '--jobs': 'jobs', 'FILE': 'src'})


@pytest.mark.parametrize('fixture, params', [
    pytest.param('error-ip', dict(ip='300.1.1.1'), id='ip'),
    pytest.param('error-port', dict(port=0), id='port'),
    pytest.param('error-connect-timeout', dict(connect_timeout=float('nan')),
                 id='connect-timeout'),
    pytest.param('error-stall-timeout', dict(stall_timeout=-1.0), id='stall-timeout'),
    pytest.param('error-send-buffer', dict(send_buffer='banana'), id='send-buffer'),
    pytest.param('error-retry', dict(connect_retries=101), id='retry'),
    pytest.param('error-jobs', dict(jobs=0), id='jobs'),
    pytest.param('error-report-folder', dict(report='/fw/missing/r.json'), id='report-folder'),
    pytest.param('error-report-is-input', dict(report='/fw/R7Z42P_a.bin'), id='report-is-input'),
])
def test_the_rules_refuse_what_tessaro_cli_refused_in_its_words(fixture, params):
    real = captured(fixture)
    error = tessaro_cli.json_document(real['stdout'])['error']
    # The value tessaro-cli was given is the one a module would put on the command line.
    name = list(params)[0]
    assert option_rules.text_of(params[name]) == error['value']
    assert option_rules.option_problem(params, inputs=['/fw/R7Z42P_a.bin']) == (
        tessaro_cli.refusal_message(error, NAMES))


@pytest.mark.parametrize('text', [
    pytest.param('', id='nothing'),
    pytest.param('model code:   1\n', id='human-lines'),
    pytest.param('[1, 2]', id='a-list'),
    pytest.param('{"tool": "tessaro-cli"}', id='neither-record-nor-error'),
])
def test_anything_but_a_record_or_an_error_is_no_document(text):
    assert tessaro_cli.json_document(text) is None


@pytest.mark.parametrize('cameras, text', [
    pytest.param([dict(ip='127.0.0.1', channel='a', file='/fw/R7Z42P_1.bin')],
                 'ip,channel,file\n"127.0.0.1","a","/fw/R7Z42P_1.bin"\n', id='plain'),
    pytest.param([dict(ip='127.0.0.1', channel='1', file='/fw/a,b "c"/R7Z42P_1.bin'),
                  dict(ip='127.0.0.2', channel='2', file='/fw/ lead and trail /R7Z42P_2.bin')],
                 'ip,channel,file\n"127.0.0.1","1","/fw/a,b ""c""/R7Z42P_1.bin"\n'
                 '"127.0.0.2","2","/fw/ lead and trail /R7Z42P_2.bin"\n',
                 id='commas-quotes-spaces'),
    pytest.param([dict(ip='203.0.113.7', channel='1', file='/fw/R7Z42P_1.bin', port=8401),
                  dict(ip='203.0.113.7', channel='1', file='/fw/R7Z42P_1.bin', port=8402),
                  dict(ip='10.20.0.13', channel='1', file='/fw/R7Z42P_1.bin', port=None)],
                 'ip,channel,file,port\n"203.0.113.7","1","/fw/R7Z42P_1.bin",8401\n'
                 '"203.0.113.7","1","/fw/R7Z42P_1.bin",8402\n'
                 '"10.20.0.13","1","/fw/R7Z42P_1.bin",\n', id='ports'),
    pytest.param([dict(ip='127.0.0.1', channel='1', file='/fw/R7Z42P_1.bin', port=None)],
                 'ip,channel,file\n"127.0.0.1","1","/fw/R7Z42P_1.bin"\n',
                 id='no-camera-with-a-port'),
])
def test_batch_file_quotes_every_text_and_adds_the_port_column_when_needed(cameras, text):
    # tessaro-cli reading it back is tested against the real one (ansible/integration).
    assert fleet_list.batch_text(cameras) == text
