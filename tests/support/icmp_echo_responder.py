#!/usr/bin/python3
"""Answers ICMP echo requests after a fixed delay, from a raw socket.

Meant to run inside a network namespace made by a test, where the kernel's own echo replies
are switched off, so every answer comes from here with a known delay. Usage:
    icmp_echo_responder.py DELAY_MS
Prints "ready" once it listens. Ends when its standard input closes (the test went away).
"""
import heapq
import os
import select
import socket
import struct
import sys
import time

ECHO_REQUEST = 8
ECHO_REPLY = 0
MAX_PACKET = 2048
MAX_PENDING = 1024


def checksum(data: bytes) -> int:
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def reply_to(packet: bytes):
    if len(packet) < 20:
        return None
    header_length = (packet[0] & 0x0F) * 4
    icmp = packet[header_length:]
    if len(icmp) < 8 or icmp[0] != ECHO_REQUEST or icmp[1] != 0:
        return None
    reply = bytes([ECHO_REPLY, 0, 0, 0]) + icmp[4:]
    sum_ = checksum(reply)
    return reply[:2] + struct.pack("!H", sum_) + reply[4:]


def answer_on_time() -> None:
    """Runs ahead of ordinary processes where allowed (root), so that a machine busy with
    builds or other tests does not make the answers late and the known delay longer."""
    try:
        os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(10))
    except (AttributeError, OSError):
        pass


def main() -> int:
    delay = int(sys.argv[1]) / 1000.0
    answer_on_time()
    sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    print("ready", flush=True)
    pending = []  # (due, order, destination, reply)
    order = 0
    while True:
        timeout = max(0.0, pending[0][0] - time.monotonic()) if pending else None
        readable, _, _ = select.select([sock, sys.stdin], [], [], timeout)
        if sys.stdin in readable and not sys.stdin.buffer.read1(64):
            return 0
        if sock in readable:
            packet, (source, _) = sock.recvfrom(MAX_PACKET)
            reply = reply_to(packet)
            if reply is not None and len(pending) < MAX_PENDING:
                heapq.heappush(pending, (time.monotonic() + delay, order, source, reply))
                order += 1
        now = time.monotonic()
        while pending and pending[0][0] <= now:
            _, _, destination, reply = heapq.heappop(pending)
            sock.sendto(reply, (destination, 0))


if __name__ == "__main__":
    sys.exit(main())
