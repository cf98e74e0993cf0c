# Stand-in cameras for the rollout plays: one tessaro-camsim per camera on its own loopback
# address, and what each one received, read back from its output.

import hashlib
import socket
import subprocess

# Sent by the test after a play; a camera's output up to it is everything the play sent.
END_MARK = b'END'


def parse_receptions(lines):
    """tessaro-camsim's account of each connection, as a dict of its fields."""
    receptions = []
    for line in lines:
        if line.startswith('connection from'):
            receptions.append({})
        elif receptions and ':' in line:
            name, value = line.split(':', 1)
            receptions[-1][name.strip()] = value.strip()
    return receptions


class StandInCamera(object):
    """A tessaro-camsim listening on address:port until stopped."""

    def __init__(self, camsim, address, port, extra=()):
        self.address = address
        self.process = subprocess.Popen(
            [camsim, '--bind', address, '--port', str(port)] + list(extra),
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        first = self.process.stdout.readline()
        if 'listening on' not in first:
            self.process.kill()
            raise RuntimeError('tessaro-camsim on %s: %s' % (address, first.strip()))
        self.port = int(first.strip().rsplit(':', 1)[1])

    def receptions(self):
        """Everything received since start: sends the end mark, reads up to it, stops."""
        with socket.create_connection((self.address, self.port), timeout=10) as mark:
            mark.sendall(END_MARK)
        lines = []
        for line in self.process.stdout:
            lines.append(line)
            if line.strip().startswith('end:') and self._is_end_mark(lines):
                break
        self.stop()
        return parse_receptions(lines)[:-1]

    @staticmethod
    def _is_end_mark(lines):
        last = parse_receptions(lines)[-1]
        return last.get('bytes received') == str(len(END_MARK)) and last.get(
            'start byte', '').lower() == '0x%02x' % END_MARK[0]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()


def frame_header(frame):
    """What tessaro-camsim prints about a frame, computed from the frame's bytes."""
    return {
        'bytes received': str(len(frame)),
        'start byte': '0x%02x' % frame[0],
        'length field': str(int.from_bytes(frame[1:5], 'little')),
        'channel byte': '0x%02x' % frame[5],
        'model code': str(frame[6]),
        'file bytes': str(len(frame) - 7),
        'file sha256': hashlib.sha256(frame[7:]).hexdigest(),
        'frame': 'complete',
    }
