#!/usr/bin/env python3
"""Writes the seed corpus of plc_fuzz: short scripts of the PLC link's life (see plc_fuzz.cpp for the
step codes), each with one kind of reply the station must refuse or survive among well-formed ones."""
import os
import sys

TICK, CONNECTED, CLOSES, WATCHDOG = 4, 5, 6, 7
here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, 'corpus')


def reply(hex_after_id):
    """A reply to the request in flight: the identifier is written over the two placeholder bytes."""
    frame = bytes(2) + bytes.fromhex(hex_after_id)
    assert len(frame) <= 64
    return bytes([3, len(frame) - 1]) + frame


def raw(hex_bytes):
    data = bytes.fromhex(hex_bytes)
    assert len(data) <= 64
    return bytes([0, len(data) - 1]) + data


TWELVE = '0001 0002 0003 0004 0005 0006'
ECHO = reply('0000 0006 FF 10 00C8 0003')
READ = reply('0000 000F FF 03 0C ' + TWELVE)
UP = bytes([TICK, CONNECTED, TICK]) + ECHO + bytes([TICK]) + READ + bytes([TICK])  # connected, one of each

seeds = {
    'good-exchanges': UP + ECHO + bytes([TICK]) + READ,
    # Reads whose length header, byte count and request disagree.
    'read-bytecount12-four-bytes': UP + ECHO + bytes([TICK]) + reply('0000 0007 FF 03 0C 0000 0000') + bytes([TICK, TICK]),
    'read-bytecount12-rest-following': UP + ECHO + bytes([TICK]) + reply('0000 0007 FF 03 0C ' + TWELVE) + bytes([TICK, CONNECTED, TICK]),
    'read-bytecount14-length-for-12': UP + ECHO + bytes([TICK]) + reply('0000 000F FF 03 0E ' + TWELVE) + bytes([TICK]),
    'read-bytecount14-rest-following': UP + ECHO + bytes([TICK]) + reply('0000 000F FF 03 0E ' + TWELVE + ' 0007') + bytes([TICK]),
    'read-seven-registers': UP + ECHO + bytes([TICK]) + reply('0000 0011 FF 03 0E ' + TWELVE + ' 0007') + bytes([WATCHDOG, TICK]),
    'read-five-registers': UP + ECHO + bytes([TICK]) + reply('0000 000D FF 03 0A 0001 0002 0003 0004 0005') + bytes([WATCHDOG, TICK]),
    'read-bytecount1': UP + ECHO + bytes([TICK]) + reply('0000 0004 FF 03 01 07') + bytes([WATCHDOG]),
    'read-junk-inside-length': UP + ECHO + bytes([TICK]) + reply('0000 0014 FF 03 0C ' + TWELVE + ' DEAD BEEF 42'),
    # Write echoes.
    'echo-without-quantity': UP + reply('0000 0004 FF 10 00C8') + bytes([TICK]),
    'echo-quantity-following': UP + reply('0000 0004 FF 10 00C8 0003') + bytes([TICK]),
    'echo-two-bytes-too-many': UP + reply('0000 0008 FF 10 00C8 0003 0000') + bytes([TICK]),
    'echo-other-quantity': UP + reply('0000 0006 FF 10 00C8 0002') + bytes([WATCHDOG, TICK]),
    'echo-other-address': UP + reply('0000 0006 FF 10 00C9 0003') + bytes([WATCHDOG, TICK]),
    # Exception replies starting, changing and stopping.
    'exceptions-read': UP + ECHO + bytes([TICK]) + reply('0000 0003 FF 83 02') + bytes([TICK]) + ECHO + bytes([TICK])
        + reply('0000 0003 FF 83 04') + bytes([TICK]) + ECHO + bytes([TICK]) + READ,
    'exceptions-write': UP + reply('0000 0003 FF 90 02') + bytes([TICK]) + READ + bytes([TICK]) + ECHO,
    'exception-too-long': UP + reply('0000 0004 FF 90 02 00') + bytes([TICK]),
    # Broken headers, half frames, stale and foreign replies, a peer that leaves.
    'broken-protocol': UP + raw('0100 0007 000F FF 03 0C') + bytes([TICK, CONNECTED, TICK]),
    'broken-length0': UP + raw('0100 0000 0000 FF 03') + bytes([TICK]),
    'half-frame-then-watchdog': UP + ECHO + bytes([TICK]) + reply('0000 000F FF 03 0C 0001') + bytes([WATCHDOG, TICK, CONNECTED, TICK]),
    'stale-identifier': UP + ECHO + bytes([TICK]) + raw('9900 0000 000F FF 03 0C ' + TWELVE) + READ,
    'two-replies-one-segment': UP + ECHO + bytes([TICK]) + reply('0000 000F FF 03 0C ' + TWELVE + ' 0000 0000 000F FF 03 0C'),
    'peer-closes-and-back': UP + bytes([CLOSES, 0, TICK, CONNECTED, TICK]) + ECHO + bytes([CLOSES, 1, TICK, CONNECTED, TICK]) + ECHO,
    'reconnect-storm': (bytes([TICK, CONNECTED, TICK]) + raw('0100 0007 000F FF 03 0C')) * 6,
}

os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
print(f'{len(seeds)} seeds in {out}', file=sys.stderr)
