"""Runs of a test driver served by one process of it (tests/drivers/serve.h).

    r = served.run([path, arg, ...], cwd)

is subprocess.run([path, arg, ...], cwd=cwd, capture_output=True, text=True)
with one process of the driver for all its runs: the first run starts it.
When the harness exits, the server is told to stop and its own exit status
is checked: a leak the exit's check reports, or a run that crashed it,
fails the harness with status 1 and the server's message.
"""

import atexit
import os
import subprocess
import sys
import tempfile


class Served:
    def __init__(self, path, env=None):
        self.path = path
        self.env = env
        self.proc = None
        self.scratch = None
        atexit.register(self.close)

    def _start(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.proc = subprocess.Popen([self.path, "--serve"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, env=self.env)

    def run(self, cmd, cwd):
        """The run of cmd (its first word this driver) in cwd."""
        assert cmd[0] == self.path, cmd
        if self.proc is None:
            self._start()
        out = os.path.join(self.scratch.name, "out")
        err = os.path.join(self.scratch.name, "err")
        # What a server that stops before the run leaves is no run's.
        for f in (out, err):
            if os.path.exists(f):
                os.remove(f)
        fields = [os.path.abspath(cwd), out, err] + [str(a) for a in cmd[1:]]
        self.proc.stdin.write(b"".join(f.encode() + b"\0" for f in fields) + b"\0")
        self.proc.stdin.flush()
        reply = self.proc.stdout.readline()
        stderr = ""
        if os.path.exists(err):
            with open(err) as f:
                stderr = f.read()
        if not reply:
            self.proc.wait()
            sys.stdout.flush()
            sys.stderr.write("%s --serve stopped (status %s) in the run of %s:\n%s"
                             % (self.path, self.proc.returncode, cmd, stderr))
            sys.stderr.flush()
            os._exit(1)
        with open(out) as f:
            stdout = f.read()
        return subprocess.CompletedProcess(cmd, int(reply), stdout, stderr)

    def close(self):
        if self.proc is None:
            return
        proc, self.proc = self.proc, None
        proc.stdin.close()
        status = proc.wait()
        self.scratch.cleanup()
        if status != 0:
            sys.stdout.flush()
            sys.stderr.write("%s --serve exited with status %d\n" % (self.path, status))
            sys.stderr.flush()
            os._exit(1)


_servers = {}


def run(cmd, cwd=None, env=None):
    """The run of cmd by the server of its driver (cmd[0]) in cwd, by
    default the current directory; the server, started by the first run,
    gets the environment ENV (by default the harness's)."""
    if cmd[0] not in _servers:
        _servers[cmd[0]] = Served(cmd[0], env)
    return _servers[cmd[0]].run(cmd, cwd or os.getcwd())
