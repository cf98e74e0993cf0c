#!/usr/bin/env python3
"""A slow link on loopback, for machines without the kernel's netem: a relay that listens on
127.0.0.1, passes each connection on to a target on 127.0.0.1 and delivers every byte one-way
delay late, at most at the link's rate, in both directions.

The relay holds no more than the link itself would (rate times round trip, plus one read), so a
sender that outruns the link is held back by TCP's window, as on a real one.

    delayline.py --target-port PORT --rtt-ms 20 --rate-mbit 100
    prints "listening on 127.0.0.1:PORT" once ready
"""
import argparse
import collections
import socket
import threading
import time

READ_SIZE = 64 * 1024


class Link:
    """One direction: bytes enter at `put`, leave at `take` after the delay, paced at the rate."""

    def __init__(self, delay, bytes_per_second, capacity):
        self.delay = delay
        self.bytes_per_second = bytes_per_second
        self.capacity = capacity
        self.queue = collections.deque()  # (due time, chunk); None ends the stream
        self.queued = 0
        self.line_free_at = 0.0
        self.condition = threading.Condition()

    def put(self, chunk):
        with self.condition:
            while chunk is not None and self.queued >= self.capacity:
                self.condition.wait()
            now = time.monotonic()
            if chunk is None:
                due = max(now + self.delay, self.line_free_at)
            else:
                # The chunk is on the wire after those before it, then travels for the delay.
                self.line_free_at = max(now, self.line_free_at) + len(chunk) / self.bytes_per_second
                due = self.line_free_at + self.delay
                self.queued += len(chunk)
            self.queue.append((due, chunk))
            self.condition.notify_all()

    def take(self):
        with self.condition:
            while not self.queue:
                self.condition.wait()
            due, chunk = self.queue[0]
        pause = due - time.monotonic()
        if pause > 0:
            time.sleep(pause)
        with self.condition:
            self.queue.popleft()
            if chunk is not None:
                self.queued -= len(chunk)
            self.condition.notify_all()
        return chunk


def pump(source, destination, link):
    """Reads `source` into the link on this thread, writes the link's output on another."""

    def deliver():
        while (chunk := link.take()) is not None:
            try:
                destination.sendall(chunk)
            except OSError:
                break
        try:
            destination.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    writer = threading.Thread(target=deliver, daemon=True)
    writer.start()
    while True:
        try:
            chunk = source.recv(READ_SIZE)
        except OSError:
            chunk = b""
        if not chunk:
            break
        link.put(chunk)
    link.put(None)
    writer.join()


def relay(client, target_port, options):
    one_way = options.rtt_ms / 2000.0
    rate = options.rate_mbit * 1e6 / 8
    capacity = max(int(rate * options.rtt_ms / 1000.0), READ_SIZE)
    with client, socket.create_connection(("127.0.0.1", target_port)) as server:
        upstream = threading.Thread(
            target=pump, args=(client, server, Link(one_way, rate, capacity)), daemon=True)
        upstream.start()
        pump(server, client, Link(one_way, rate, capacity))
        upstream.join()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("--target-port", type=int, required=True)
    parser.add_argument("--listen-port", type=int, default=0)
    parser.add_argument("--rtt-ms", type=float, default=0.0)
    parser.add_argument("--rate-mbit", type=float, default=100.0)
    options = parser.parse_args()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    # A small receive buffer, so that the relay's own queue, not the kernel's, holds the link.
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, READ_SIZE)
    listener.bind(("127.0.0.1", options.listen_port))
    listener.listen()
    print(f"listening on 127.0.0.1:{listener.getsockname()[1]}", flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=relay, args=(client, options.target_port, options),
                         daemon=True).start()


if __name__ == "__main__":
    main()
