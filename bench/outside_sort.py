#!/usr/bin/env python3
"""The sort timed from outside: the real program, a new process each time.

usage: outside_sort.py LINKVLT LINKVLT_BENCH [REPETITIONS]

Each repetition lays down the generated table of 32,767 sites in the order
its sites were made (flushed, untimed), starts LINKVLT on it in a
pseudo-terminal of 80 x 25, answers the About box, waits until the screen
has been still for half a second, then presses S and takes the time until
"Sort Complete!" reaches the terminal. The same wait for a key whose work is
next to nothing (U, "unmark all", with its notice) is timed too: what the
terminal and the drawing of a notice add. Afterwards the file must hold the
same records in byte order.

The floor is the crash-safe rewrite of the same file with plain system
calls: the table read once, written to a new file in the same folder a
megabyte at a time with the writeback of each started at once, flushed,
renamed over a file of the table's size, and the folder flushed.

Prints the median and the best of each, and the sort's ratio to the floor.
"""

import ctypes
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

RECORD = 192
SITES = 32767


def flushed_copy(source, target):
    shutil.copyfile(source, target)
    fd = os.open(target, os.O_RDONLY)
    os.fsync(fd)
    os.close(fd)


class Terminal:
    """LINKVLT in a pseudo-terminal, its output gathered as it comes."""

    def __init__(self, argv, folder):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            env = {"TERM": "xterm-256color", "HOME": folder, "XDG_CONFIG_HOME": folder,
                   "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
            os.execve(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = b""

    def read_some(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            return False
        self.seen += chunk
        return bool(chunk)

    def wait_for(self, text, timeout=20.0):
        """Seconds until `text` shows in the output after the mark."""
        start = time.monotonic()
        while text not in self.seen:
            if time.monotonic() - start > timeout:
                raise RuntimeError("no %r on the screen" % text)
            self.read_some(0.05)
        return time.monotonic() - start

    def settle(self, quiet=0.5):
        while self.read_some(quiet):
            pass

    def press(self, key):
        self.seen = b""
        os.write(self.fd, key)
        return time.monotonic()

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        while self.read_some(0.2):
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def timed_key(terminal, key, answer):
    start = terminal.press(key)
    while answer not in terminal.seen:
        terminal.read_some(0.05)
        if time.monotonic() - start > 30:
            raise RuntimeError("no %r after the key" % answer)
    return time.monotonic() - start


def one_session(linkvlt, table, folder):
    data = os.path.join(folder, "SITES.DAT")
    flushed_copy(table, data)
    terminal = Terminal([linkvlt, "SITES.DAT"], folder)
    try:
        terminal.wait_for(b"Press ESC or CR to continue.")
        terminal.press(b"\r")
        terminal.wait_for(b"32767")
        terminal.settle()
        unmark = timed_key(terminal, b"u", b"unmarked")
        terminal.press(b"\r")
        terminal.settle()
        sort = timed_key(terminal, b"s", b"Sort Complete!")
        terminal.press(b"\r")
        terminal.settle(0.2)
    finally:
        terminal.close()
    return sort, unmark


def start_writeback():
    """sync_file_range(fd, offset, bytes, SYNC_FILE_RANGE_WRITE), as the
    program starts the writeback of each megabyte it writes; None where the
    C library has no such call."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        call = libc.sync_file_range
    except (OSError, AttributeError):
        return None
    call.argtypes = [ctypes.c_int, ctypes.c_int64, ctypes.c_int64, ctypes.c_uint]
    return lambda fd, offset, size: call(fd, offset, size, 2)


WRITEBACK = start_writeback()


def floor_once(table, folder):
    old = os.path.join(folder, "FLOOR.DAT")
    work = os.path.join(folder, "FLOOR.NEW")
    flushed_copy(table, old)
    start = time.monotonic()
    fd = os.open(table, os.O_RDONLY)
    parts = []
    while True:
        part = os.read(fd, 1 << 20)
        if not part:
            break
        parts.append(part)
    os.close(fd)
    out = os.open(work, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    written = 0
    for part in parts:
        os.write(out, part)
        if WRITEBACK:
            WRITEBACK(out, written, len(part))
        written += len(part)
    os.fsync(out)
    os.close(out)
    os.rename(work, old)
    dirfd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(dirfd)
    os.close(dirfd)
    return time.monotonic() - start


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    linkvlt, bench = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    folder = tempfile.mkdtemp(prefix="linkvlt-outside-")
    try:
        table = os.path.join(folder, "TABLE.DAT")
        subprocess.run([bench, "--write_table=%d:%s" % (SITES, table)], check=True)
        with open(table, "rb") as f:
            records = f.read()
        expected = b"".join(sorted(records[i:i + RECORD] for i in range(0, len(records), RECORD)))
        sorts, unmarks, floors = [], [], []
        for _ in range(repetitions):
            sort, unmark = one_session(linkvlt, table, folder)
            with open(os.path.join(folder, "SITES.DAT"), "rb") as f:
                if f.read() != expected:
                    sys.exit("outside_sort.py: the data file is not the sorted table")
            sorts.append(sort * 1e3)
            unmarks.append(unmark * 1e3)
            floors.append(floor_once(table, folder) * 1e3)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    def line(what, values):
        return "%-44s %8.2f %8.2f" % (what, statistics.median(values), min(values))

    print("Sort from outside, %d sites, %d fresh processes (ms)      median     best" %
          (SITES, repetitions))
    print(line("S pressed until \"Sort Complete!\" is shown", sorts))
    print(line("U pressed until its notice is shown", unmarks))
    print(line("floor: read, write, fsync, rename, fsync folder", floors))
    ratios = [s / f for s, f in zip(sorts, floors)]
    print("%-44s %8.2f %8.2f" % ("sort / floor, each session against its own",
                                 statistics.median(ratios), min(ratios)))
    print("%-44s %8.2f %8.2f" % ("sort / floor, medians and bests",
                                 statistics.median(sorts) / statistics.median(floors),
                                 min(sorts) / min(floors)))


if __name__ == "__main__":
    main()
