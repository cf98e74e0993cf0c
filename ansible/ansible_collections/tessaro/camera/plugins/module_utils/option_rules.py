# -*- coding: utf-8 -*-
# The limits tessaro-cli puts on the options a task sets, checked before it runs, by the real
# run and by check mode alike: check mode must refuse what the real run would refuse, and a
# refusal names the task's own option. The reasons are worded as tessaro-cli words them, so an
# operator reads the same text whichever side found the fault; in a real run tessaro-cli's own
# refusal stays the last word.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import errno
import math
import os
import re

from ansible.module_utils.six import string_types
from ansible_collections.tessaro.camera.plugins.module_utils import fleet_list

SECONDS_LOW, SECONDS_HIGH = 0.001, 86400
SEND_BUFFER_HIGH = 1 << 30
# Four decimal parts, none with a leading zero, each at most 255.
DOTTED_QUAD = re.compile(r'(0|[1-9][0-9]{0,2})(\.(0|[1-9][0-9]{0,2})){3}\Z')
# The dialog offers channels 1 to 32, typed as hex text "1" to "20".
DIALOG_CHANNELS = (1, 32)
# A camera's own port as text: decimal digits, as tessaro-cli reads a batch file's port column.
PORT_TEXT = re.compile(r'[0-9]{1,5}\Z')
PORT_LOW, PORT_HIGH = 1, 65535


def text_of(value):
    """A value as it goes on tessaro-cli's command line, and so as tessaro-cli would echo it."""
    return str(value)


def range_problem(low, high):
    def problem(value):
        if low <= value <= high:
            return None
        return 'Value %s not in range %d to %d' % (text_of(value), low, high)
    return problem


def seconds_problem(value):
    finite = not (math.isinf(value) or math.isnan(value))
    if finite and SECONDS_LOW <= value <= SECONDS_HIGH:
        return None
    return 'not a number of seconds from 0.001 to 86400: %s' % text_of(value)


def delay_problem(value):
    # A delay of 0 is allowed: connect again at once.
    finite = not (math.isinf(value) or math.isnan(value))
    if finite and 0 <= value <= SECONDS_HIGH:
        return None
    return 'not a number of seconds from 0 to 86400: %s' % text_of(value)


def max_failed_problem(value):
    """A count of cameras (1 or more) or a share of the batch, 1% to 100%."""
    text = text_of(value).strip()
    match = re.match(r'([0-9]+)(%?)\Z', text)
    if match:
        number, share = int(match.group(1)), match.group(2)
        if number >= 1 and (not share or number <= 100):
            return None
    return 'not a count or a percentage: %s' % text_of(value)


def send_buffer_problem(value):
    if value == 'auto':
        return None
    if re.match(r'\s*\+?[0-9]+\s*\Z', value) and 0 < int(value) <= SEND_BUFFER_HIGH:
        return None
    return 'not a byte count or auto: %s' % value


RATE = re.compile(r'\s*([0-9]+(?:\.[0-9]+)?)\s*([kKmMgG]?)\s*\Z')
RATE_SCALE = {'': 1, 'k': 1024, 'm': 1024 ** 2, 'g': 1024 ** 3}


def rate_problem(value):
    """As tessaro-cli reads --max-rate: bytes per second, k, M, G as powers of 1024."""
    match = RATE.match(text_of(value))
    if match and 1 <= float(match.group(1)) * RATE_SCALE[match.group(2).lower()] <= 1e15:
        return None
    return 'not a rate in bytes per second (k, M, G): %s' % text_of(value)


def ip_problem(value):
    if DOTTED_QUAD.match(value) and all(int(part) <= 255 for part in value.split('.')):
        return None
    return 'not a dotted-quad IPv4 address: %s' % value


# Module option -> the rule its value keeps, checked when the task sets it.
OPTION_RULES = (
    ('ip', ip_problem),
    ('port', range_problem(1, 65535)),
    ('connect_timeout', seconds_problem),
    ('stall_timeout', seconds_problem),
    ('send_buffer', send_buffer_problem),
    ('connect_retries', range_problem(0, 100)),
    ('jobs', range_problem(1, 256)),
    ('retry_delay', delay_problem),
    ('canary', range_problem(0, 1000000)),
    ('max_failed', max_failed_problem),
    ('max_rate', rate_problem),
)


def report_problem(report, inputs):
    """Why tessaro-cli could not write its report at this path, or None."""
    kept = os.path.realpath(report)
    if any(os.path.realpath(path) == kept for path in inputs):
        return '%s is also an input: an output never replaces an input' % report
    if os.path.exists(report) and not os.path.isfile(report):
        return 'cannot write %s: not a regular file' % report
    folder = os.path.dirname(os.path.abspath(report))
    if not os.path.isdir(folder):
        # A folder that is a file is "not a directory" to the system, a missing one "no such".
        code = errno.ENOTDIR if os.path.lexists(folder) else errno.ENOENT
        return 'cannot create a file beside %s: %s' % (report, os.strerror(code))
    return None


def option_problem(params, inputs=()):
    """The first of the task's options that tessaro-cli would refuse, as 'option: why', or None.

    inputs are the files the run reads, which the report must not replace.
    """
    for name, problem in OPTION_RULES:
        value = params.get(name)
        why = None if value is None else problem(value)
        if why:
            return '%s: %s' % (name, why)
    if params.get('report'):
        why = report_problem(params['report'], inputs)
        if why:
            return 'report: %s' % why
    return None


def channel_problem(value):
    """Why a channel value is not hex text, or None. An unquoted 10 or 0x10 reaches the module
    as a number, and its hex text cannot be told back from it."""
    if isinstance(value, string_types):
        return None
    hint = "quote the hex text, e.g. '10' or '1F'"
    if isinstance(value, int) and not isinstance(value, bool):
        return '%s; YAML read 0x%X (or %d) as the number %d' % (hint, value, value, value)
    return '%s; YAML read it as a %s' % (hint, type(value).__name__)


def channel_warning(text):
    """A note when a channel is outside the dialog's list; tessaro-cli sends it all the same."""
    try:
        number = int(text, 16)
    except ValueError:
        # Not hex at all: tessaro-cli refuses it, and the outcome says so.
        return None
    low, high = DIALOG_CHANNELS
    if low <= number <= high:
        return None
    warning = 'channel %s is 0x%X, outside the dialog\'s channels 1 to 20 (hex)' % (text, number)
    if number > 0xFF:
        warning += '; only its low byte 0x%02X travels' % (number & 0xFF)
    return warning


def checked_channel(module, value, label=None):
    """The channel text of a task, failing it for a channel that is not text; label names the
    camera of a list."""
    where = '%s: ' % label if label else ''
    problem = channel_problem(value)
    if problem:
        module.fail_json(msg='%schannel: %s' % (where, problem), changed=False)
    warning = channel_warning(value)
    if warning:
        module.warn(where + warning)
    return value


def camera_port(value):
    """A camera's own port as a number: a whole number or its decimal text, 1 to 65535. None for
    anything else, and for a camera without a port of its own."""
    if isinstance(value, string_types):
        value = int(value) if PORT_TEXT.match(value) else None
    if isinstance(value, bool) or not isinstance(value, int):
        return None
    return value if PORT_LOW <= value <= PORT_HIGH else None


def camera_problem(cameras, labels, run_port):
    """The first camera of a list whose address or own port tessaro-cli would refuse, or that is
    listed twice (one upload per camera at a time), as 'LABEL: ip: why' or 'LABEL: port ...';
    labels name the cameras. A camera is an address and a port, its own or else run_port: one
    address on two ports is two cameras."""
    first_seen = {}
    for label, camera in zip(labels, cameras):
        why = ip_problem(camera['ip'])
        if why:
            return '%s: ip: %s' % (label, why)
        port = camera.get('port')
        if port is not None and camera_port(port) is None:
            # Worded as tessaro-cli words a port field of a batch file it refuses.
            return '%s: port "%s" is not %d to %d' % (label, text_of(port), PORT_LOW, PORT_HIGH)
        own = dict(camera, port=camera_port(port))
        key = fleet_list.camera_key(own, run_port)
        if key in first_seen:
            return '%s: ip: %s is already %s; one upload per camera at a time' % (
                label, fleet_list.camera_name(own, run_port), first_seen[key])
        first_seen[key] = label
    return None
