"""Floods on gpsd's port against the launcher and the configurator, measured from outside.

    gpsd-floods.py BIN FLOOD OUT ROUNDS

Runs in a network namespace of its own (bench/run starts it under unshare), where it brings the
loopback device up, so that the flood on 127.0.0.1:2947 reaches nothing else on the machine. Each
round runs every case once, in an order that turns with the round: no listener on the port, then
each flood of FLOOD (trovenix_gpsd_flood). For the launcher it records the time from its start to
the first byte on the receiver's pseudo-terminal, whether "SendAfter" came, and its peak resident
size (the kernel's count for the ended child); for the configurator, its peak over its first three
seconds and whether it asked the port at all (it asks only when the system lists a serial port).
One line per measure in OUT/gpsd-floods.txt.
"""

import fcntl
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1
CASES = ("none", "line", "json", "devices", "replies")
LAUNCHER_TIMEOUT_S = 30
CONFIGURATOR_SECONDS = 3


def loopback_up():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as control:
        request = struct.pack("16sh", b"lo", 0)
        flags = struct.unpack("16sh", fcntl.ioctl(control, SIOCGIFFLAGS, request)[:18])[1]
        fcntl.ioctl(control, SIOCSIFFLAGS, struct.pack("16sh", b"lo", flags | IFF_UP))


def start_flood(flood, mode, device):
    if mode == "none":
        return None
    process = subprocess.Popen([flood, mode, device], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if not process.stdout.readline().startswith(b"listening"):
        raise SystemExit(f"the {mode} flood did not listen")
    return process


def end(process):
    """Ends the flood; how many clients it had."""
    if process is None:
        return 0
    process.kill()
    process.wait()
    return process.stdout.read().count(b"connected")


def settings(port):
    lines = [
        "[Settings]", "RS232Connect=1", f"RS232Port={port}", "RS232BaudRate=9600", "CR=1", "LF=1",
        "SendBefore=1", "StartApplication=1", "Interval=1", "SendAfter=1",
        "[SendBefore]", "Count=1", "Command[0]=$PON,1",
        "[Application]", "Count=1", "Name[0]=Nawigacja", "Path[0]=/bin/true",
        "[SendAfter]", "Count=1", "Command[0]=$POFF,1",
    ]
    return ("\r\n".join(lines) + "\r\n").encode()


def environment():
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "offscreen"
    return env


class Child:
    """A program started in its folder; its peak resident size is read when it is reaped."""

    def __init__(self, program, folder):
        self.process = subprocess.Popen([str(program)], cwd=folder, env=environment(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.peak_kib = None

    def ended(self, block=False):
        if self.process.returncode is not None:
            return True
        pid, status, usage = os.wait4(self.process.pid, 0 if block else os.WNOHANG)
        if pid == 0:
            return False
        self.process.returncode = os.waitstatus_to_exitcode(status)
        self.peak_kib = usage.ru_maxrss
        return True

    def end_within(self, seconds):
        deadline = time.monotonic() + seconds
        while not self.ended() and time.monotonic() < deadline:
            time.sleep(0.05)
        if not self.ended():
            self.process.kill()
            self.ended(block=True)


def run_launcher(folder, flood, mode):
    master, slave = os.openpty()
    port = os.ttyname(slave)
    (folder / "Trovenix.ini").write_bytes(settings(port))
    listener = start_flood(flood, mode, port)
    try:
        started = time.monotonic()
        launcher = Child(folder / "Trovenix", folder)
        received = b""
        first_byte = None
        deadline = started + LAUNCHER_TIMEOUT_S
        while b"$POFF,1\r\n" not in received and time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(master, 4096)
                except OSError:
                    chunk = b""
                if chunk and first_byte is None:
                    first_byte = time.monotonic() - started
                received += chunk
            elif launcher.ended():
                break
        launcher.end_within(max(0.0, deadline - time.monotonic()))
        return first_byte, launcher.peak_kib, b"$POFF,1\r\n" in received
    finally:
        end(listener)
        os.close(master)
        os.close(slave)


def run_configurator(folder, flood, mode):
    master, slave = os.openpty()
    port = os.ttyname(slave)
    (folder / "Trovenix.ini").write_bytes(settings(port))
    listener = start_flood(flood, mode, port)
    try:
        configurator = Child(folder / "Trovenix - Konfigurator", folder)
        time.sleep(CONFIGURATOR_SECONDS)
        if not configurator.ended():
            configurator.process.send_signal(signal.SIGTERM)
        configurator.end_within(10)
    finally:
        asked = end(listener) > 0
        os.close(master)
        os.close(slave)
    return configurator.peak_kib, asked


def main():
    bin_dir, flood, out, rounds = Path(sys.argv[1]), sys.argv[2], Path(sys.argv[3]), int(sys.argv[4])
    loopback_up()
    with tempfile.TemporaryDirectory(prefix="trovenix-gpsd-") as work, open(out / "gpsd-floods.txt", "w") as report:
        launcher = Path(work) / "launcher"
        configurator = Path(work) / "configurator"
        launcher.mkdir()
        configurator.mkdir()
        shutil.copy2(bin_dir / "Trovenix", launcher)
        shutil.copy2(bin_dir / "Trovenix - Konfigurator", configurator)
        for round_number in range(rounds):
            for i in range(len(CASES)):
                mode = CASES[(round_number + i) % len(CASES)]
                first_byte, peak, sent_after = run_launcher(launcher, flood, mode)
                first_ms = "-" if first_byte is None else f"{first_byte * 1000:.0f}"
                report.write(f"launcher {mode} {first_ms} {peak or '-'} {'yes' if sent_after else 'no'}\n")
                configurator_peak, asked = run_configurator(configurator, flood, mode)
                # Without a serial port to list, the configurator asks nobody.
                report.write(f"configurator {mode} {configurator_peak or '-'} "
                             f"{'yes' if asked or mode == 'none' else 'no'}\n")
                report.flush()
                print(f"bench: gpsd {mode} round {round_number + 1}: first byte {first_ms} ms, launcher's peak "
                      f"{peak} KiB, configurator's {configurator_peak} KiB", file=sys.stderr)


if __name__ == "__main__":
    main()
