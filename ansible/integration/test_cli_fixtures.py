# The unit tests' fake tessaro-cli answers with fixtures captured from the real one. Captured
# anew here from this build, they must still match: the same exit statuses, documents of the
# same shape and the same values wherever a run does not vary (times, ports, speeds do).

import json
import os

import pytest

from capture_cli_fixtures import FIXTURES, capture_all
from conftest import CAMSIM, TESSARO_CLI

# Fields of a camera's entry that are the same on every run of a case.
STEADY_FIELDS = ('ip', 'channel', 'channelByte', 'modelCode', 'file', 'fileSize', 'sha256',
                 'frameBytes', 'frameSha256', 'outcome', 'message', 'attempts')


def document(entry):
    try:
        return json.loads(entry['stdout'])
    except ValueError:
        return None


def shape(entry):
    """What a fixture promises about a run: exit status, and the document but for what varies."""
    found = document(entry)
    if found is None or 'error' in found:
        return dict(rc=entry['rc'], document=found)
    cameras = [dict(fields=sorted((name, value is None) for name, value in camera.items()),
                    steady=dict((name, camera.get(name)) for name in STEADY_FIELDS))
               for camera in found['cameras']]
    return dict(rc=entry['rc'], fields=sorted(found), cameras=cameras)


@pytest.fixture(scope='module')
def fresh(tmp_path_factory):
    for program in (TESSARO_CLI, CAMSIM):
        if not os.access(program, os.X_OK):
            pytest.fail('%s is missing: build tessaro-cli and tessaro-camsim first' % program)
    return capture_all(TESSARO_CLI, CAMSIM, str(tmp_path_factory.mktemp('capture')))


def committed():
    return sorted(name[:-len('.json')] for name in os.listdir(FIXTURES) if name.endswith('.json'))


def test_every_case_is_committed(fresh):
    assert committed() == sorted(fresh)


@pytest.mark.parametrize('name', committed())
def test_committed_fixture_matches_what_tessaro_cli_prints_now(fresh, name):
    with open(os.path.join(FIXTURES, name + '.json')) as fixture:
        kept = json.load(fixture)
    assert shape(kept) == shape(fresh[name]), (
        'tessaro-cli --json changed: capture the fixtures again with '
        'ansible/integration/capture_cli_fixtures.py')
