#!/usr/bin/env python3
"""A stand-in GPS receiver on a pseudo-terminal, for both programs under Wine.

usage: pty-receiver.py FOLDER MARKER [RECORDING]
Writes the terminal's path to FOLDER/pty once it listens. Records every byte it gets, in order,
into FOLDER/wire, answers every line (ended by a line feed) with "OK\r\n", and writes FOLDER/order:
one line per command, "after-end" when the file MARKER existed when the command arrived, else
"before-end". Ends when FOLDER/stop appears.

With RECORDING (a receiver's recorded output, the recorder's "#" lines at its top) it also plays a
u-blox receiver while FOLDER/sending exists: the recording goes out a piece at a time, round and
round, a text line is not answered, and a UBX frame of the CFG class is answered with ACK-ACK naming its class and id (u-blox
ZED-F9P Interface Description UBX-18010854 R04, 5.8.1), CFG-RST excepted, which newer firmware
never acknowledges (5.9.21). The MON-VER poll (the message without a payload) is answered with the
versions that the ZED-F9P of gpsd's recording ublox-zed-f9p-hp.log gave, laid out as MON-VER lays
them out: swVersion in 30 bytes, hwVersion in 10, each extension in 30, zero-padded (5.13.13).
"""
import os
import select
import sys
import time
import tty

folder, marker = sys.argv[1], sys.argv[2]
recording = b""
if len(sys.argv) > 3:
    with open(sys.argv[3], "rb") as f:
        lines = f.read().split(b"\n")
    while lines and lines[0].startswith(b"#"):
        lines.pop(0)
    recording = b"\n".join(lines)
PIECE, PERIOD = 512, 0.2
sending = os.path.join(folder, "sending")

master, slave = os.openpty()
# No echo and no line-ending translation: the bytes on the wire are the programs' own.
tty.setraw(slave)
path = os.ttyname(slave)
with open(os.path.join(folder, "pty.partial"), "w") as f:
    f.write(path)
os.rename(os.path.join(folder, "pty.partial"), os.path.join(folder, "pty"))


def fletcher(data):
    """The UBX checksum over class to payload (ZED-F9P Interface Description R04, 5.4)."""
    a = b = 0
    for byte in data:
        a = (a + byte) & 0xFF
        b = (b + a) & 0xFF
    return bytes([a, b])


def mon_ver():
    """The ZED-F9P's MON-VER answer, as its recording's header keeps the versions."""
    fields = [(b"EXT CORE 1.00 (94e56e)", 30), (b"00190000", 10)] + [
        (text, 30) for text in (b"ROM BASE 0xDD3FE36C", b"FWVER=HPG 1.11", b"PROTVER=27.10", b"MOD=ZED-F9P",
                                b"GPS;GLO;GAL;BDS", b"QZSS")]
    payload = b"".join(text.ljust(size, b"\0") for text, size in fields)
    body = bytes([0x0A, 0x04, len(payload) & 0xFF, len(payload) >> 8]) + payload
    return b"\xb5\x62" + body + fletcher(body)


def ubx_frame(data):
    """The length of the whole UBX frame at the start of data: 0 for none, -1 when more must come."""
    if not data.startswith(b"\xb5\x62"):
        return 0
    if len(data) < 6:
        return -1
    length = 8 + (data[4] | data[5] << 8)
    if len(data) < length:
        return -1
    return length if fletcher(data[2:length - 2]) == data[length - 2:length] else 0


wire = open(os.path.join(folder, "wire"), "wb", buffering=0)
order = open(os.path.join(folder, "order"), "w", buffering=1)
pending = b""
at = 0
due = time.monotonic()
while not os.path.exists(os.path.join(folder, "stop")):
    if recording and os.path.exists(sending) and time.monotonic() >= due:
        os.write(master, recording[at:at + PIECE])
        at = (at + PIECE) % len(recording)
        due = time.monotonic() + PERIOD
    ready, _, _ = select.select([master], [], [], 0.05)
    if not ready:
        continue
    try:
        data = os.read(master, 1024)
    except OSError:
        continue
    wire.write(data)
    pending += data
    while pending:
        length = ubx_frame(pending) if recording else 0
        if length < 0:
            break
        if length > 0:
            frame, pending = pending[:length], pending[length:]
            if frame[2:6] == b"\x0a\x04\x00\x00":
                os.write(master, mon_ver())
            elif frame[2] == 0x06 and frame[3] != 0x04:
                ack = bytes([0x05, 0x01, 0x02, 0x00, frame[2], frame[3]])
                os.write(master, b"\xb5\x62" + ack + fletcher(ack))
            continue
        end = pending.find(b"\n")
        if end < 0:
            break
        line, pending = pending[:end + 1], pending[end + 1:]
        order.write(("after-end" if os.path.exists(marker) else "before-end") + " " + line.decode("latin-1").strip() + "\n")
        # A u-blox receiver answers no text line.
        if not (recording and os.path.exists(sending)):
            os.write(master, b"OK\r\n")
