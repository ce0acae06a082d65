#!/usr/bin/env python3
"""A stand-in GPS receiver on a pseudo-terminal, for the launcher under Wine.

usage: pty-receiver.py FOLDER MARKER
Writes the terminal's path to FOLDER/pty once it listens. Records every byte it gets, in order,
into FOLDER/wire, answers every line (ended by a line feed) with "OK\r\n", and writes FOLDER/order:
one line per command, "after-end" when the file MARKER existed when the command arrived, else
"before-end". Ends when FOLDER/stop appears.
"""
import os
import select
import sys
import tty

folder, marker = sys.argv[1], sys.argv[2]
master, slave = os.openpty()
# No echo and no line-ending translation: the bytes on the wire are the launcher's own.
tty.setraw(slave)
path = os.ttyname(slave)
with open(os.path.join(folder, "pty.partial"), "w") as f:
    f.write(path)
os.rename(os.path.join(folder, "pty.partial"), os.path.join(folder, "pty"))

wire = open(os.path.join(folder, "wire"), "wb", buffering=0)
order = open(os.path.join(folder, "order"), "w", buffering=1)
line = b""
while not os.path.exists(os.path.join(folder, "stop")):
    ready, _, _ = select.select([master], [], [], 0.2)
    if not ready:
        continue
    try:
        data = os.read(master, 1024)
    except OSError:
        continue
    wire.write(data)
    for byte in data:
        line += bytes([byte])
        if byte == 0x0A:
            order.write(("after-end" if os.path.exists(marker) else "before-end") + " " + line.decode("latin-1").strip() + "\n")
            os.write(master, b"OK\r\n")
            line = b""
