"""The leak check at exit of a sanitizer executable: a block kept by each
kind of root passes, a lost block is reported as it always was, and the
sanitizer's own data the check leaves out is unreadable while it runs."""
import os
import subprocess
import sys

probe = sys.argv[1]
KEPT = ["data", "bss", "tls", "libc", "libstdc++", "stack"]


def run(kind, lsan_options=""):
    env = dict(os.environ, LSAN_OPTIONS=lsan_options)
    env.pop("ASAN_OPTIONS", None)
    return subprocess.run([probe, kind], env=env, capture_output=True, text=True)


failures = []
first = run("data", "log_pointers=1")
if first.returncode == 77:
    print("skipped: " + first.stdout.strip())
    sys.exit(77)
if "(unreadable)" not in first.stderr:
    failures.append("data: the sanitizer's records were scanned as roots")
for kind in KEPT:
    r = run(kind)
    if r.returncode != 0 or "LeakSanitizer" in r.stderr:
        failures.append(f"{kind}: status {r.returncode}\n{r.stderr}")
r = run("leak")
for expected in ["ERROR: LeakSanitizer: detected memory leaks",
                 "Direct leak of 48 byte(s) in 1 object(s) allocated from:",
                 "leak_one",
                 "SUMMARY: AddressSanitizer: 48 byte(s) leaked in 1 allocation(s)."]:
    if expected not in r.stderr:
        failures.append(f"leak: no {expected!r} in\n{r.stderr}")
if r.returncode == 0:
    failures.append("leak: status 0")
for f in failures:
    print("FAIL " + f)
sys.exit(1 if failures else 0)
