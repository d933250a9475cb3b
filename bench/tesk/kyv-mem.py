#!/usr/bin/env python3
"""Peak memory and time of tesk_check_syntax against the size of the kyv file.

Two families of generated specifications:

  flat   many distinct small components (two Boolean ports and a contract
         each), all subcomponents of the system, up to a given size in MB;
  chain  N components in a chain, each the only subcomponent of the one
         above, its contract refined by the contract of the one below.

Prints one line per size with the file's size, its number of components, the
peak resident memory of the tesk process and its CPU seconds, and both per
component, so that growth faster than linear shows as a rising column.

Not part of the test suite:

    bench/tesk/kyv-mem.py build/release/tesk [flat [MB ...]] [chain [N ...]]

Without sizes: flat 0.6 1.25 2.5 5, then chain 250 500 1000 2000.

The chain is quadratic by construction: each component's sub-sub-components
layer declares every descendant's symbols under its own prefix, n(n-1)
declarations for n levels (about four million at 2,000). What can be made
small is the cost of each. Figures (release build, the two builds run in
turn on a host with load 18-26 on 15 cores; peak MB / CPU s):

      levels   before (chained tables)   after (flat maps, records)
         250        33.4 / 0.19               31.9 / 0.12
         500        76.1 / 0.94               67.4 / 0.38
       1,000       237.7 / 3.15              203.1 / 1.28
       2,000       843.6 / 9.15              703.1 / 4.49

On a quieter moment of the same host the before build took 7.3 s at 2,000.
Instructions of the whole process (callgrind), which the load does not
move: 500 levels 2.08 G -> 0.95 G, 1,000 levels 7.29 G -> 3.10 G, 2,000
levels 26.98 G -> 10.75 G (x3.5 per doubling: the declarations themselves).

The names then moved from a map of their own into OAHash (24-byte slots
holding the hash, at most two thirds full, sized in powers of two), keyed
by the address hash. Side by side with the flat maps (release, load ~21,
medians of five pairs; peak MB / CPU s, then the CPU ratio):

      levels   flat maps        OAHash         ratio
         500    64.3 / 0.37      69.8 / 0.35    0.99
       1,000   200.0 / 0.97     220.6 / 0.88    0.86
       2,000   700.3 / 3.27     783.0 / 3.21    1.05

Earlier runs of the same pair at 2,000 levels gave 0.90 and 1.10.
"""
import os
import resource
import subprocess
import sys
import tempfile

COMPONENT = """COMPONENT C{j}
  INTERFACE
    INPUT PORT i: boolean;
    OUTPUT PORT o: boolean;
    CONTRACT k
      assume: always i;
      guarantee: always (o -> i);
"""


def flat(megabytes):
    """The system and as many small components as fit in MEGABYTES."""
    limit = int(megabytes * 1_000_000)
    parts, subs, size, j = [], [], 0, 0
    while True:
        text = COMPONENT.format(j=j)
        sub = f"    SUB c{j} : C{j};\n    CONNECTION c{j}.i := i;\n"
        if size + len(text) + len(sub) > limit and j > 0:
            break
        parts.append(text)
        subs.append(sub)
        size += len(text) + len(sub)
        j += 1
    head = ("COMPONENT system\n  INTERFACE\n    INPUT PORT i: boolean;\n"
            "    CONTRACT k\n      assume: always i;\n      guarantee: always i;\n"
            "  REFINEMENT\n")
    return head + "".join(subs) + "".join(parts), j + 1


def chain(n):
    """N components, each refined by the next one."""
    parts = []
    for j in range(n):
        name = "system" if j == 0 else f"C{j}"
        text = (f"COMPONENT {name}\n  INTERFACE\n    INPUT PORT i: boolean;\n"
                "    OUTPUT PORT o: boolean;\n    CONTRACT k\n      assume: always i;\n"
                "      guarantee: always (o -> i);\n")
        if j + 1 < n:
            text += (f"  REFINEMENT\n    SUB s : C{j + 1};\n    CONNECTION s.i := i;\n"
                     "    CONNECTION o := s.o;\n    CONTRACT k REFINEDBY s.k;\n")
        parts.append(text)
    return "".join(parts), n


def measure(tesk, work, text):
    """Peak RSS in MB and CPU seconds of tesk_check_syntax on TEXT."""
    with open(os.path.join(work, "m.kyv"), "w") as f:
        f.write(text)
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write("tesk_check_syntax -i m.kyv\nquit\n")
    # ru_maxrss of RUSAGE_CHILDREN is the largest child so far: run each
    # size in a child of its own so that it is this run's figure.
    script = ("import resource, subprocess, sys\n"
              "r = subprocess.run(sys.argv[1:], capture_output=True, text=True)\n"
              "u = resource.getrusage(resource.RUSAGE_CHILDREN)\n"
              "ok = r.returncode == 0 and 'syntactically correct' in r.stdout\n"
              "print(u.ru_maxrss, u.ru_utime + u.ru_stime, int(ok))\n"
              "sys.stderr.write(r.stdout[-2000:] + r.stderr[-2000:] if not ok else '')\n")
    run = subprocess.run([sys.executable, "-c", script, tesk, "-quiet", "-tesk-discrete-time",
                          "-source", "run.cmd"], cwd=work, capture_output=True, text=True)
    rss_kb, seconds, ok = run.stdout.split()
    if ok != "1":
        sys.exit(f"tesk_check_syntax failed:\n{run.stderr}")
    return int(rss_kb) / 1024.0, float(seconds)


def main():
    tesk = os.path.abspath(sys.argv[1])
    families, current = [], None
    for word in sys.argv[2:]:
        if word in ("flat", "chain"):
            current = (word, [])
            families.append(current)
        elif current is not None:
            current[1].append(float(word) if current[0] == "flat" else int(word))
        else:
            sys.exit(f"unknown family {word}")
    families = [(f, s or ([0.6, 1.25, 2.5, 5] if f == "flat" else [250, 500, 1000, 2000]))
                for f, s in families] or [("flat", [0.6, 1.25, 2.5, 5]),
                                           ("chain", [250, 500, 1000, 2000])]
    print(f"{'family':>6} {'size':>6} {'MB file':>8} {'comps':>7} {'peak MB':>8} {'CPU s':>7} "
          f"{'KB/comp':>8} {'us/comp':>8}")
    with tempfile.TemporaryDirectory() as work:
        for family, sizes in families:
            for size in sizes:
                text, components = flat(size) if family == "flat" else chain(size)
                peak, seconds = measure(tesk, work, text)
                print(f"{family:>6} {size:>6} {len(text) / 1e6:>8.2f} {components:>7} "
                      f"{peak:>8.1f} {seconds:>7.2f} {peak * 1024 / components:>8.1f} "
                      f"{seconds * 1e6 / components:>8.1f}", flush=True)


if __name__ == "__main__":
    main()
