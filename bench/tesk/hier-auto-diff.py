#!/usr/bin/python3
"""Automatic instantiation of parametric hierarchies three and four
levels deep, against a brute-force enumeration.

Each case is a system over types T1, T2 (and T3), each with one integer
parameter p under a range; a level has one or two subcomponents of the
next type, each connected to an expression over its parent's p (or a
constant), which the child's range may refuse, or left free. The script
enumerates every value of the free parameters (the system's own and the
unconnected ones, named by their paths) and sorts it into a configuration
or a refused value. tesk_instantiate_automatically_arch must write
exactly the configurations (one csv each), name every refused value in
exactly one warning (read as an expression over the paths, the connected
ones valued too) and no configuration in any; every written model must
pass tesk_check_syntax and equal the one tesk_instantiate_parametric_arch
writes for its csv. Under -b N the bound warning must appear exactly when
some enumerated type has more values than N, and the result must then be
the unbounded one.

Seeds 386432 to 386450 (release build), 10 cases each by seed modulo 5
(depth 3, depth 4, --bound, --arrays, --arrays --bound --depth 4); then 30
each with the turn shifted by one, 20 each shifted by two and 10 each
shifted by three; then 3 each of the seeds ending in 5 (the first turn), 0
(the third) and 3 and 8 (the fourth) on the sanitizer build: 0
disagreements in 1,330 cases on the release build and 24 on the sanitizer
build.

Not part of the test suite:

    bench/tesk/hier-auto-diff.py TESK SEED COUNT [--depth 3|4] [--bound]
                                 [--arrays] [--keep DIR]

With --arrays a subcomponent is now and then an array of two, its
elements connected to an expression over the index (or left free, each
element a parameter of its own); a case with more than 2,000 values is
skipped, as it writes as many models.

With --bound each case runs under -b N for N one below, at and one above
the largest enumerated range instead of without a bound; a value refused
at two instances may be named by both.

Before the empty answer of a full collection carried the values it
refused (tests/regress/tesk/param_collect_refused_all), a system without
parameters whose subcomponents' every value a type below refuses named
none of them: seed 88851, depth 3 (30 cases), 2 cases. After the fix,
release build: depth 3 and 4 by seed parity, seeds 88852 to 88875 (25
cases each) and, with --bound, 88876 to 88900 (15 each); then 88852 to
88861 (5 each, --bound on even seeds) on the sanitizer build: 0
disagreements in 1,025 cases (6,752 configurations, 6,388 refused
values; 260 of 1,033 bounded runs cut).

Before a parameter of an element of an array below another instance
(a0[1].s0[0].p) could be read back (tests/regress/tesk/
param_instantiate_nested_element), tesk_instantiate_parametric_arch
refused every csv that names one as a component instance that does not
exist: --arrays, seed 88851 (30 cases), 1 case. After the fix, release
build, --arrays, seeds 88852 to 88865 (25 cases each, --bound from 88860
on, depth by parity) and 88866 to 88867 on the sanitizer build (5 each,
--bound): 0 disagreements in 360 cases (9,726 configurations, 11,805
refused values, 9 cases skipped; 99 of 440 bounded runs cut).

Before a constant that a connection gives was named where it breaks the
type below and no value above it can be named instead (tests/regress/
tesk/param_collect_refused_constant), such a case said only that no
assignment satisfies the parameter assumptions, and this script excused
it. Without the excuse, on the revision before (sanitizer build), seeds
88901 to 88915 (25 cases each, depth by parity): 50 of 375 cases
disagreed, each with a refused value named 0 times. After the fix,
release build, depth 3 and 4 by seed parity: 88901 to 88915 (25 cases
each), --bound 88916 to 88930 (15 each), --arrays 88931 to 88945 (25
each), --arrays --bound 88946 to 88960 (15 each): 0 disagreements in
1,200 cases (7,710 configurations, 25,211 refused values, 11 cases
skipped; 267 of 1,215 bounded runs cut), and on the sanitizer build 5
cases each of 88901 and 88902, of 88903 and 88904 with --bound, of 88905
with --arrays and of 88906 with --arrays --bound: 0 disagreements in 30
cases (320 configurations, 453 refused values). Seeds 88940 and 88956
first ran this script out of memory, as it enumerated the values of a
case before it skipped it for having too many: they are now counted
first.

A constant that every value of the levels above hands the same way to a
type that refuses it is now named itself ('a0.s0.p = 4') where the
system or a type on the way had values of its own, which were named
instead ('(p = 0 | p = 1)', tests/regress/tesk/
param_collect_refused_constant); both hold on the refused values, so this
script accepts either. Release build, 25 cases a seed: 385861 and 385862
(depth 3, 4), --bound 385863 and 385864, --arrays 385865 and 385866,
--arrays --bound 385867, then 385868 to 385870 (depth 4, 3, 4 --arrays):
0 disagreements in 250 cases (893 configurations, 4,162 refused values,
1 case skipped; 40 of 195 bounded runs cut). On the first six seeds
(depth by parity, --arrays on multiples of 3; 150 cases), against the
revision before, 94 warnings of the instantiation and the check changed
their naming, all to one value of one path, and 87 more of the
instantiation lost only "or of the types below it".

Seeds 389531 to 389540 (release build), 25 cases each, depth 3 on odd seeds
and 4 on even ones, --arrays on multiples of 3 and --bound where the seed
is 1 modulo 4; then 389535 on the sanitizer build: 0 disagreements in 250
cases on the release build and 25 on the sanitizer build, no sanitizer
report.

Seeds 390321 to 390330 (release build), 15 cases each at depth 4, --arrays
on odd seeds and --bound on even ones; then 390621 to 390625, 25 each at
depth 3, --arrays --bound on odd seeds; and 390325 on the sanitizer build:
0 disagreements in 275 cases on the release build and 15 on the sanitizer
build, no sanitizer report.

Seeds 390929 to 390938 (release build), 15 cases each, depth 4 with
--arrays on odd seeds and depth 3 with --bound on even ones; and 390933 on
the sanitizer build: 0 disagreements in 150 cases on the release build and
15 on the sanitizer build, no sanitizer report.

Seeds 391191 to 391200 (release build), 15 cases each, depth 4 with
--arrays on odd seeds and depth 3 with --bound on even ones: 0
disagreements in 150 cases (620 configurations) on the release build.
"""
import argparse
import itertools
import os
import random
import re
import shutil
import subprocess
import tempfile

EXPRS = ["p", "p + 1", "p - 1", "2 * p", "1", "3", "p * p", "2 - p"]
# For the elements of an array of two.
INDEXED = ["p + i", "i", "p - i", "2 * i + p", "i + 1"]


def draw(rng, depth, sysless):
    """Types T1..T(depth-1) as dicts, and the system; every level is a
    dict with its range (None for the system without parameters) and
    its subcomponents [(name, connected expression or None)]."""
    levels = []
    two_at = rng.randrange(depth - 1) if rng.random() < 0.6 else -1
    for i in range(depth):
        if i == 0 and sysless:
            rng_ = None
        else:
            lo = rng.randint(0, 2)
            rng_ = (lo, lo + rng.randint(0, 2))
        subs = []
        if i < depth - 1:
            for s in range(2 if i == two_at else 1):
                array = ARRAYS and rng.random() < 0.3
                if rng.random() < 0.65:
                    pool = EXPRS if rng_ else ["1", "3", "0", "2"]
                    if array:
                        pool = pool + [x for x in INDEXED if rng_ or "p" not in x] * 2
                    e = rng.choice(pool)
                else:
                    e = None
                subs.append((f"s{s}" if i else f"a{s}", e, array))
        levels.append({"range": rng_, "subs": subs})
    return levels


def text(levels):
    out = []
    for i, lv in enumerate(levels):
        name = "system" if i == 0 else f"T{i}"
        last = i == len(levels) - 1
        out += [f"COMPONENT {name}", "  INTERFACE"]
        if lv["range"]:
            lo, hi = lv["range"]
            out += ["    PARAMETER p : integer;",
                    f"    PARAMETER ASSUMPTIONS p >= {lo} & p <= {hi};"]
        bound = "p" if lv["range"] else "1"
        out += ["    OUTPUT PORT o : boolean;", "    CONTRACT c", "      assume: TRUE;",
                f"      guarantee: always (o -> F [0, {bound}] o);"]
        if last:
            out += ["  REFINEMENT", "    SUB l : array (p + 1) of Cell;",
                    "    CONNECTION o := l[0].o;",
                    "    CONTRACT c REFINEDBY l[i].c for 0 <= i < p + 1;", ""]
            continue
        out.append("  REFINEMENT")
        for s, e, array in lv["subs"]:
            if array:
                out.append(f"    SUB {s} : array (2) of T{i + 1};")
                if e is not None:
                    out.append(f"    CONNECTION {s}[i].p := {e} for 0 <= i < 2;")
            else:
                out.append(f"    SUB {s} : T{i + 1};")
                if e is not None:
                    out.append(f"    CONNECTION {s}.p := {e};")
        first = lv["subs"][0]
        out.append(f"    CONNECTION o := {first[0]}{'[0]' if first[2] else ''}.o;")
        out.append("    CONTRACT c REFINEDBY " + ", ".join(
            f"{s}[i].c for 0 <= i < 2" if array else f"{s}.c" for s, _, array in lv["subs"]) + ";")
        out.append("")
    out += ["COMPONENT Cell", "  INTERFACE", "    OUTPUT PORT o : boolean;", "    CONTRACT c",
            "      assume: TRUE;", "      guarantee: TRUE;", ""]
    return "\n".join(out)


def paths(levels):
    """(path, level, parent path, expression) of every instance with a
    parameter, top first."""
    res = [("", 0, None, None)]
    todo = [("", 0)]
    while todo:
        path, i = todo.pop(0)
        for s, e, array in levels[i]["subs"]:
            for k in (range(2) if array else [None]):
                name = s if k is None else f"{s}[{k}]"
                sub = f"{path}.{name}" if path else name
                res.append((sub, i + 1, path, e if k is None or e is None else (e, k)))
                todo.append((sub, i + 1))
    return res


def domains(levels):
    """The free paths with their levels, and their ranges of values."""
    free = [(p, i) for p, i, par, e in paths(levels) if levels[i]["range"] and e is None]
    return free, [range(levels[i]["range"][0], levels[i]["range"][1] + 1) for _, i in free]


def values(levels):
    """The number of values of the free paths together."""
    n = 1
    for d in domains(levels)[1]:
        n *= len(d)
    return n


def brute(levels):
    """Free paths, the configurations and the refused values (each a dict
    over the free paths), and every value of each refused one's paths."""
    ps = paths(levels)
    free, doms = domains(levels)
    configs, refused = [], []
    for vals in itertools.product(*doms):
        env = dict(zip([p for p, _ in free], vals))
        ok = True
        for p, i, par, e in ps[1:]:
            if e is None:
                continue
            e, k = e if isinstance(e, tuple) else (e, 0)
            v = eval(e, {}, {"p": env.get(par, 0), "i": k})
            env[p] = v
            lo, hi = levels[i]["range"]
            if not lo <= v <= hi:
                ok = False
        (configs if ok else refused).append(env)
    return [p for p, _ in free], configs, refused


def causes(levels, env):
    return max(1, len(cause_set(levels, env)))


def cause_set(levels, env):
    """The refused instances of the value whose parents are not refused."""
    bad = set()
    for p, i, par, e in paths(levels)[1:]:
        lo, hi = levels[i]["range"] or (None, None)
        if e is not None and par not in bad and not lo <= env[p] <= hi:
            bad.add(p)
    return {p for p in bad if not any(p.startswith(q + ".") for q in bad)}


def name(path):
    return path if path else "p"


def holds(expr, env):
    py = {}
    expr = re.sub(r"\[(\d+)\]", r"_\1_", expr)
    for p, v in env.items():
        p = re.sub(r"\[(\d+)\]", r"_\1_", p)
        py[("p" if not p else p + ".p").replace(".", "__")] = v
    t = expr.replace("!=", " NE ").replace(">=", " GE ").replace("<=", " LE ")
    t = t.replace("=", "==").replace("&", " and ").replace("|", " or ").replace("!", " not ")
    t = t.replace(" NE ", "!=").replace(" GE ", ">=").replace(" LE ", "<=")
    t = t.replace("TRUE", "True").replace("FALSE", "False")
    t = re.sub(r"\b([a-z]\w*(?:\.\w+)+)", lambda m: m.group(1).replace(".", "__"), t)
    return eval(t, {}, py)


def csv_env(line):
    env = {}
    for part in line.split(","):
        if not part.strip():
            continue
        k, v = part.split("=")
        k = k.strip()
        k = "" if k == "p" else k[:-2] if k.endswith(".p") else k
        env[k] = int(v)
    return env


def run(tesk, work, script):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(script + "\nquit\n")
    return subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"],
                          cwd=work, capture_output=True, text=True, timeout=300)


def enumerated_sizes(levels):
    """Range sizes of the levels whose parameter is enumerated somewhere
    (the system's, or a type free at some instance)."""
    sizes = []
    for p, i, par, e in paths(levels):
        r = levels[i]["range"]
        if r and (i == 0 or e is None):
            sizes.append(r[1] - r[0] + 1)
    return sizes


CUTS = {False: 0, True: 0}
ARRAYS = False


def one(tesk, levels, bound, keep, tag):
    problems = []
    free, configs, refused = brute(levels)
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "h.kyv"), "w") as f:
            f.write(text(levels))
        opt = f" -b {bound}" if bound is not None else ""
        r = run(tesk, work, f"tesk_instantiate_automatically_arch -i h.kyv{opt}")
        all_out = r.stdout + r.stderr
        if re.search(r"internal|Assertion|Sanitizer|runtime error", all_out) or r.returncode not in (0, 1):
            problems.append(f"crash rc={r.returncode}: {all_out[-300:]!r}")
        cut = "assignments bound for component type reached" in all_out
        CUTS[cut] += 1
        if bound is not None:
            want_cut = any(s > bound for s in enumerated_sizes(levels))
            # Below a refusal nothing is enumerated: exact only where
            # some value reaches every instance.
            if cut != want_cut and (configs or cut):
                problems.append(f"-b {bound}: bound warning {cut}, sizes {enumerated_sizes(levels)}")
        named = re.findall(r"for the parameter values '(.*?)', which the parameter assumptions", all_out)
        csvs = sorted(f for f in os.listdir(work) if re.fullmatch(r"instantiated_\d+\.csv", f))
        got = []
        for c in csvs:
            got.append(csv_env(open(os.path.join(work, c)).read().strip()))
        if cut:
            # cut short: whatever is written must be a configuration
            for g in got:
                if g not in [{k: v for k, v in c.items() if k in free} for c in configs]:
                    problems.append(f"cut: configuration {g} written")
            n_ok = len(got)
        else:
            want = sorted(sorted({k: v for k, v in c.items() if k in free}.items()) for c in configs)
            have = sorted(sorted(g.items()) for g in got)
            if want != have:
                problems.append(f"configurations: brute {len(want)}, written {len(have)}; "
                                f"missing {[w for w in want if w not in have][:3]}, extra {[h for h in have if h not in want][:3]}")
            if not configs and "cannot find any assignment" not in all_out:
                problems.append("no configuration, no refusal of the specification")
            if len(set(named)) != len(named):
                problems.append(f"a warning repeated: {named}")
            for env in refused:
                n = sum(holds(w, env) for w in named)
                if not 1 <= n <= causes(levels, env):
                    problems.append(f"refused {env} named {n} times")
                    break
            for env in configs:
                if any(holds(w, env) for w in named):
                    problems.append(f"configuration {env} named as refused")
                    break
            n_ok = len(configs)
        # every written model parses and equals the one asked for its values
        if csvs:
            script = []
            for c in csvs:
                k = c[len("instantiated_"):-4]
                line = open(os.path.join(work, c)).read().strip()
                script += ["reset", f"tesk_check_syntax -i instantiated_{k}.kyv", "reset",
                           f'tesk_instantiate_parametric_arch -i h.kyv -p "{line}" -o q_{k}.kyv']
            s = run(tesk, work, "\n".join(script))
            if s.stdout.count("syntactically correct") != len(csvs):
                problems.append(f"syntax: {s.stdout.count('syntactically correct')} of {len(csvs)}: {(s.stdout + s.stderr)[-300:]!r}")
            for c in csvs:
                k = c[len("instantiated_"):-4]
                a = os.path.join(work, f"instantiated_{k}.kyv")
                b = os.path.join(work, f"q_{k}.kyv")
                if not os.path.exists(b) or open(a).read() != open(b).read():
                    problems.append(f"model {k} differs from the parametric instance of its values")
                    break
        if problems and keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy(os.path.join(work, "h.kyv"), os.path.join(keep, f"{tag}.kyv"))
    return problems, len(configs), len(refused)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tesk")
    ap.add_argument("seed", type=int)
    ap.add_argument("count", type=int)
    ap.add_argument("--depth", type=int, choices=[3, 4], default=3)
    ap.add_argument("--bound", action="store_true")
    ap.add_argument("--arrays", action="store_true")
    ap.add_argument("--keep")
    a = ap.parse_args()
    global ARRAYS
    ARRAYS = a.arrays
    tesk = os.path.abspath(a.tesk)
    rng = random.Random(a.seed)
    bad = nconf = nref = big = 0
    for case in range(a.count):
        levels = draw(rng, a.depth, rng.random() < 0.3)
        if values(levels) > 2000:
            # Arrays of arrays multiply: as many models to write. Counted
            # before they are enumerated, as four levels of them give
            # millions, which the enumeration would hold at once.
            big += 1
            continue
        bounds = [None]
        if a.bound:
            sizes = enumerated_sizes(levels)
            top = max(sizes) if sizes else 1
            bounds = sorted({max(1, top - 1), top, top + 1})
        for b in bounds:
            problems, c, r = one(tesk, levels, b, a.keep, f"{a.seed}-{case}-b{b}")
            nconf += c
            nref += r
            if problems:
                bad += 1
                print(f"case {case} -b {b}: DISAGREE " + "; ".join(problems[:3]), flush=True)
    print(f"seed {a.seed}: {a.count} cases, {nconf} configurations, {nref} refused values, {bad} with disagreements" +
          (f", {big} with more than 2,000 values skipped" if big else "") +
          (f", {CUTS[True]} of {sum(CUTS.values())} runs cut by the bound" if a.bound else ""))


main()
