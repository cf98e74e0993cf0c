#!/usr/bin/env python3
# Captures what tessaro-cli --json prints in each case that the modules' unit tests play, from
# real runs against tessaro-camsim stand-ins on loopback, as the fake tessaro-cli's fixtures.
# Run it again whenever tessaro-cli's --json output changes:
#   python3 ansible/integration/capture_cli_fixtures.py [BUILD_DIR]        (default build)
# The scratch folder that holds the firmware files is written as /fw, so that the fixtures do
# not depend on where they were made; everything else is as tessaro-cli printed it.
# test_cli_fixtures.py captures anew and checks the committed fixtures against that.

import json
import os
import signal
import socket
import subprocess
import sys
import tempfile

from stand_in_cameras import StandInCamera

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(os.path.dirname(HERE), 'ansible_collections', 'tessaro', 'camera', 'tests',
                        'unit', 'plugins', 'modules', 'fixtures')
FIRMWARE_SIZE = 300000

# Case name -> tessaro-cli's arguments after --json. {fw} is the firmware folder; {port} a
# stand-in that takes everything, {resetting} one that resets after 60000 bytes, {closed} a port
# where nothing listens. Values are written as the modules write them (str() of the option).
# The cases run in this order; upload-retry-failed reads the report that upload-halted keeps.
CASES = (
    ('dry-run', ['--dry-run', '--channel', '10', '--', '{fw}/R7Z42P_a.bin']),
    ('dry-run-refused-file', ['--dry-run', '--channel', '10', '--', '{fw}/no-marker.bin']),
    ('probe-reachable', ['--probe', '--ip', '127.0.0.1', '--port', '{port}']),
    ('probe-connect-failed', ['--probe', '--ip', '127.0.0.1', '--port', '{closed}']),
    ('upload-delivered',
     ['--ip', '127.0.0.1', '--channel', '10', '--port', '{port}', '--', '{fw}/R7Z42P_a.bin']),
    ('upload-lost',
     ['--ip', '127.0.0.1', '--channel', '10', '--port', '{resetting}', '--',
      '{fw}/R7Z42P_a.bin']),
    ('upload-connect-failed',
     ['--ip', '127.0.0.1', '--channel', '10', '--port', '{closed}', '--', '{fw}/R7Z42P_a.bin']),
    ('upload-refused-file',
     ['--ip', '127.0.0.1', '--channel', '10', '--port', '{port}', '--', '{fw}/no-marker.bin']),
    ('error-ip', ['--ip', '300.1.1.1', '--channel', '10', '--', '{fw}/R7Z42P_a.bin']),
    ('error-port', ['--ip', '127.0.0.1', '--port', '0', '--', '{fw}/R7Z42P_a.bin']),
    ('error-connect-timeout',
     ['--ip', '127.0.0.1', '--connect-timeout', 'nan', '--', '{fw}/R7Z42P_a.bin']),
    ('error-stall-timeout',
     ['--ip', '127.0.0.1', '--stall-timeout', '-1.0', '--', '{fw}/R7Z42P_a.bin']),
    ('error-send-buffer',
     ['--ip', '127.0.0.1', '--send-buffer', 'banana', '--', '{fw}/R7Z42P_a.bin']),
    ('error-retry', ['--ip', '127.0.0.1', '--retry', '101', '--', '{fw}/R7Z42P_a.bin']),
    ('error-jobs', ['--batch', '{fw}/fleet.csv', '--jobs', '0']),
    ('error-retry-delay',
     ['--ip', '127.0.0.1', '--retry-delay', '-1.0', '--', '{fw}/R7Z42P_a.bin']),
    ('error-canary', ['--batch', '{fw}/fleet.csv', '--canary', '-1']),
    ('error-max-failed', ['--batch', '{fw}/fleet.csv', '--max-failed', '0']),
    ('error-retry-failed', ['--retry-failed', '{fw}/fleet.csv']),
    # The canary cannot connect: the batch halts before the second camera starts.
    ('upload-halted',
     ['--batch', '{fw}/two.csv', '--canary', '1', '--port', '{closed}', '--retry-delay', '0',
      '--report', '{fw}/halted.json']),
    # Runs again the two cameras that upload-halted left undelivered; still nothing listens.
    ('upload-retry-failed',
     ['--retry-failed', '{fw}/halted.json', '--port', '{closed}', '--retry-delay', '0']),
    ('error-batch-twice', ['--batch', '{fw}/twice.csv']),
    # A batch file as a person writes one, read by a dry run: every camera's frame, or why not.
    ('dry-run-batch', ['--dry-run', '--batch', '{fw}/site.csv', '--port', '8399']),
    ('error-batch-missing', ['--dry-run', '--batch', '{fw}/missing.csv']),
    # The camera's own port, from the batch's port column, is the stand-in's; nothing listens
    # on the run's --port.
    ('upload-own-port', ['--batch', '{fw}/own-port.csv', '--port', '{closed}']),
    ('error-file-missing', ['--ip', '127.0.0.1']),
    ('error-report-folder',
     ['--ip', '127.0.0.1', '--report', '{fw}/missing/r.json', '--', '{fw}/R7Z42P_a.bin']),
    ('error-report-is-input',
     ['--ip', '127.0.0.1', '--report', '{fw}/R7Z42P_a.bin', '--', '{fw}/R7Z42P_a.bin']),
)


def firmware(folder):
    """The files the cases read; the same bytes every time, so the hashes stay put."""
    os.makedirs(folder)
    with open(os.path.join(folder, 'R7Z42P_a.bin'), 'wb') as image:
        image.write(bytes(number % 251 for number in range(FIRMWARE_SIZE)))
    with open(os.path.join(folder, 'no-marker.bin'), 'wb') as image:
        image.write(b'\0' * 1000)
    with open(os.path.join(folder, 'fleet.csv'), 'w') as batch:
        batch.write('ip,channel,file\n127.0.0.1,10,R7Z42P_a.bin\n')
    with open(os.path.join(folder, 'two.csv'), 'w') as batch:
        batch.write('ip,channel,file\n127.0.0.1,10,R7Z42P_a.bin\n127.0.0.2,10,R7Z42P_a.bin\n')
    with open(os.path.join(folder, 'site.csv'), 'w', encoding='utf-8') as batch:
        batch.write('\ufeffIP,Channel,File,Port\n# the lobby\n127.0.0.1, 10 ,R7Z42P_a.bin,\n\n'
                    '"127.0.0.1","2","%s/R7Z42P_a.bin",8401\n127.0.0.2,3f,no-marker.bin,\n'
                    % folder)
    with open(os.path.join(folder, 'twice.csv'), 'w') as batch:
        batch.write('ip,channel,file\n127.0.0.1,10,R7Z42P_a.bin\n127.0.0.1,2,R7Z42P_a.bin\n')


class Capture(object):
    def __init__(self, cli, scratch):
        self.cli = cli
        self.scratch = scratch

    def portable(self, text):
        return text.replace(self.scratch, '')

    def entry(self, arguments, rc, out, err):
        return dict(argv=[self.portable(argument) for argument in arguments], rc=rc,
                    stdout=self.portable(out), stderr=self.portable(err))

    def run(self, arguments):
        run = subprocess.run([self.cli] + arguments, capture_output=True, text=True, timeout=120,
                             cwd=self.scratch)
        return self.entry(arguments, run.returncode, run.stdout, run.stderr)

    def interrupted_batch(self, port, fw):
        """A batch of two, one at a time, stopped by Ctrl-C while the first is sending: the
        second is never started."""
        batch = os.path.join(fw, 'interrupted.csv')
        with open(batch, 'w') as batch_file:
            batch_file.write('127.0.0.1,10,R7Z42P_a.bin\n127.0.0.2,10,R7Z42P_a.bin\n')
        arguments = ['--json', '--batch', batch, '--jobs', '1', '--port', str(port)]
        cli = subprocess.Popen([self.cli] + arguments, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, cwd=self.scratch)
        lines = []
        for line in cli.stderr:
            lines.append(line)
            if ' sending ' in line:
                break
        cli.send_signal(signal.SIGINT)
        out, rest = cli.communicate(timeout=120)
        return self.entry(arguments, cli.returncode, out, ''.join(lines) + rest)

    def older_cli(self, fw):
        """What a tessaro-cli answers to an option it does not know, as one older than --json
        answers to --json."""
        return self.run(['--no-such-option', '--ip', '127.0.0.1', fw + '/R7Z42P_a.bin'])


def capture_all(cli, camsim, scratch):
    """Every case, by name: argv, rc, stdout and stderr."""
    scratch = os.path.realpath(scratch)
    fw = os.path.join(scratch, 'fw')
    firmware(fw)
    capture = Capture(cli, scratch)
    closed = socket.socket()
    cameras = []
    try:
        # Bound but not listening: a connect to it is refused.
        closed.bind(('127.0.0.1', 0))
        for extra in ((), ('--reset-after', '60000'), ('--stall', '2000')):
            cameras.append(StandInCamera(camsim, '127.0.0.1', 0, extra))
        values = dict(fw=fw, port=cameras[0].port, resetting=cameras[1].port,
                      closed=closed.getsockname()[1])
        with open(os.path.join(fw, 'own-port.csv'), 'w') as batch:
            batch.write('ip,channel,file,port\n127.0.0.1,10,R7Z42P_a.bin,%d\n' % values['port'])
        captures = {}
        for name, arguments in CASES:
            captures[name] = capture.run(
                ['--json'] + [argument.format(**values) for argument in arguments])
        captures['upload-not-started'] = capture.interrupted_batch(cameras[2].port, fw)
        captures['older-cli'] = capture.older_cli(fw)
        return captures
    finally:
        closed.close()
        for camera in cameras:
            camera.stop()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
    with tempfile.TemporaryDirectory() as scratch:
        captures = capture_all(os.path.join(build, 'bin', 'tessaro-cli'),
                               os.path.join(build, 'bin', 'tessaro-camsim'), scratch)
    for name, entry in sorted(captures.items()):
        with open(os.path.join(FIXTURES, name + '.json'), 'w') as fixture:
            json.dump(entry, fixture, indent=2, sort_keys=True)
            fixture.write('\n')
        print('%s: exit status %d' % (name, entry['rc']))


if __name__ == '__main__':
    main()
