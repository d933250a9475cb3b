"""One z3 process for the many scripts of a differential harness.

    z3 = Z3Session(path)
    out = z3.ask(text, limit)

is subprocess.run([path, "-in", "-T:%d" % limit], input=text, ...).stdout
with one process for every script: each starts from a (reset), and its
output ends at a marker the harness writes after it. A script that runs
past its limit has the process killed, as -T would, and gets what it had
printed; the next script starts a new process.
"""

import atexit
import os
import select
import subprocess
import time

MARKER = "@@z3session-end"


class Z3Session:
    def __init__(self, path):
        self.path = path
        self.proc = None
        atexit.register(self.close)

    def _start(self):
        self.proc = subprocess.Popen([self.path, "-in"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.pending = b""

    def ask(self, text, limit):
        """z3's standard output for text, given at most limit seconds."""
        if self.proc is None:
            self._start()
        script = "(reset)\n%s\n(echo \"%s\")\n" % (text, MARKER)
        try:
            self.proc.stdin.write(script.encode())
            self.proc.stdin.flush()
        except BrokenPipeError:
            return self._lost(b"")
        deadline = time.monotonic() + limit
        fd = self.proc.stdout.fileno()
        out = self.pending
        end = MARKER.encode() + b"\n"
        while end not in out:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                return self._lost(out)
            chunk = os.read(fd, 65536)
            if not chunk:
                return self._lost(out)
            out += chunk
        at = out.index(end)
        self.pending = out[at + len(end):]
        return out[:at].decode()

    def _lost(self, out):
        # A time-out or a crash: the answers so far, and a fresh process for
        # the next script.
        self.proc.kill()
        self.proc.wait()
        self.proc = None
        return out.decode(errors="replace")

    def close(self):
        if self.proc is None:
            return
        proc, self.proc = self.proc, None
        proc.stdin.close()
        proc.wait()
