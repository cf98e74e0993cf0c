# -*- coding: utf-8 -*-
# The options every upload module takes, documented once.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r'''
options:
  port:
    description:
      - TCP port the camera listens on for firmware, 1 to 65535.
      - In C(fleet_upload), the port of each camera that has no port of its own.
    type: int
    default: 8399
  expect_sha256:
    description:
      - Refuse the firmware file, before connecting, unless its SHA-256 is this (hex).
      - Guards against a wrong or damaged file on the relay.
    type: str
  connect_timeout:
    description:
      - Give up on a camera that has not answered the connect within this many seconds,
        0.001 to 86400.
      - Without it, the relay system's own connect time-out applies.
    type: float
  stall_timeout:
    description:
      - Fail once the camera has taken or acknowledged no byte for this many seconds, 0.001 to
        86400.
      - tessaro-cli's default is 180 seconds.
    type: float
  send_buffer:
    description:
      - Socket send buffer in bytes (1 to 1073741824), or C(auto) for the system's own
        autotuned buffer.
      - C(auto) keeps a link with latency full; C(10240) is what the Tessaro dialog uses.
    type: str
  connect_retries:
    description:
      - Connect again up to this many times (0 to 100) when the connect fails.
      - Nothing has been sent then; a connection lost part-way is never sent again.
    type: int
  retry_delay:
    description:
      - Seconds to wait before the first further connect, 0 to 86400; each next wait is twice
        as long, at most 30 seconds. tessaro-cli's default is 1 second.
    type: float
  max_rate:
    description:
      - The most bytes per second the run sends in all, shared by the cameras running at once, for
        a site whose uplink also carries the cameras' video.
      - A number with C(k), C(M) or C(G) as powers of 1024, as in C(500k) or C(2M).
    type: str
  skip_delivered:
    description:
      - Send nothing to a camera whose kept record says it was delivered this very frame, that is
        the same file (by SHA-256), the same channel byte and the same port (I(port), or the
        camera's own in C(fleet_upload)). Such a camera is C(ok), not C(changed), with outcome
        C(skipped) and the record's C(finished).
      - The camera reads nothing back, so the records decide, newest first. The journal C(REPORT.journal)
        when a run that did not finish left one, then the report at I(report), then
        C(REPORT.kept.json). The modules write C(REPORT.kept.json) beside the report before
        each run; it holds the run's port (which the records do not) and, for C(fleet_upload),
        the cameras skipped by that run. Running a play again after a failure then resumes it.
      - The file's SHA-256 and channel byte come from a C(tessaro-cli --dry-run) of the file.
      - Needs I(report).
    type: bool
    default: false
  executable:
    description:
      - Path of C(tessaro-cli) on the host that runs the task (usually the site's relay).
      - Without it, C(tessaro-cli) is looked up on C(PATH).
    type: path
  report:
    description:
      - Keep tessaro-cli's JSON report at this path on the relay, for C(fetch) to bring back.
        Its folder must exist, in check mode too.
      - The task's result never comes from this file, only from the record that the task's
        own run printed; a run refused before it had a record leaves an earlier report as it
        was.
      - Not written in check mode.
    type: path
notes:
  - The camera answers nothing at the protocol level; a delivered frame is one whose every
    byte the camera's TCP acknowledged. The module cannot ask a camera which firmware it runs,
    so running a task again uploads again, unless I(skip_delivered) lets the kept records
    decide.
  - In check mode nothing is sent to a camera. The frame is built as an upload would build it
    and the camera is probed (a TCP connect closed at once, no byte sent). Every option is
    checked against the limits the real run applies, so check mode fails where the real run
    would be refused.
  - The modules read only the JSON document that C(tessaro-cli --json) prints; a
    C(tessaro-cli) without C(--json) fails the task, saying so.
requirements:
  - C(tessaro-cli) on the host that runs the task (see the role C(tessaro.camera.relay)).
'''
