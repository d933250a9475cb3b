#!/usr/bin/env python3
"""Diagnosability verdicts of the diag driver against independent facts.

    run-diag-cases.py DIAG COREBATCH [RANDOM_MODELS SEED]

1. A latching fault f that raises an observed alarm one step later is
   diagnosable with delay 1 and not with delay 0, in every encoding (LTL
   with the observation history, invariants with and without it); with the
   alarm unobserved, or raised also without the fault, it is never
   diagnosable, and the counterexample shows twin_L faulty, twin_R not, and
   equal observations wherever the history says so.
2. Bad input is refused with its message and status 1, and nothing is
   written from a twin plant whose build failed half-way.
3. The written twin plant reads back: the core's batch run gives the same
   verdict by BDD, and bounded model checking (20 steps) finds a
   counterexample whenever the driver says not diagnosable.
4. Random small models (a latching fault, up to four more Boolean state
   variables, random observables, contexts and a restriction): the LTL and
   the invariant encodings agree with a brute force over pairs of runs of
   the explicit state graph, for delays -1, 0 and 3 (the LTL one over the
   runs that go on forever; without contexts every run does, and the two
   encodings agree with each other)
   (observables of state and of input).
"""

import itertools
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "drivers"))
import served  # noqa: E402

DIAG, COREBATCH = sys.argv[1], sys.argv[2]
COUNT = int(sys.argv[3]) if len(sys.argv) > 3 else 30
SEED = int(sys.argv[4]) if len(sys.argv) > 4 else 1
failures = []
tally = {True: 0, False: 0}


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(cmd, cwd):
    # The driver runs hundreds of times, corebatch tens: one process of
    # each serves all their runs.
    if cmd[0] in (DIAG, COREBATCH):
        return served.run(cmd, cwd)
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=600)


VERDICT = re.compile(r"^-- (?:specification|invariant) .* is (true|false)$", re.M)


def verdicts(out):
    return [v == "true" for v in VERDICT.findall(out)]


def diag(cwd, model, obs, cond, flags, twin=None):
    write(cwd, "m.smv", model)
    write(cwd, "obs.txt", obs)
    write(cwd, "cond.txt", cond)
    cmd = [DIAG] + flags + (["-w", twin] if twin else []) + ["-O", "obs.txt", "-C", "cond.txt",
                                                            "m.smv"]
    r = run(cmd, cwd)
    v = verdicts(r.stdout)
    if r.returncode != 0 or len(v) != 1:
        check(False, "diag %s: status %d, %r %r" % (flags, r.returncode, r.stdout[-300:],
                                                      r.stderr[-300:]))
        return None, r.stdout
    return v[0], r.stdout


def write(cwd, name, text):
    with open(os.path.join(cwd, name), "w") as f:
        f.write(text)


# The states of a counterexample printed by the diagnosis trace printer.
def trace_states(out):
    states, cur = [], None
    for line in out.splitlines():
        s = line.strip()
        if s.startswith("''Goes to state") or s.startswith("--State"):
            cur = {}
            states.append(cur)
        elif cur is not None and " = " in s and not s.startswith("--"):
            k, v = s.split(" = ", 1)
            cur[k] = v
        elif s == "--On input:":
            cur = None
    return states


LATCH = """MODULE main
IVAR fail : boolean;
VAR f : boolean; alarm : boolean;
ASSIGN
  init(f) := FALSE; next(f) := f | fail;
  init(alarm) := FALSE; next(alarm) := %s;
"""
COND = "CONDITION_L f\nCONDITION_R !f\n"
ENCODINGS = [["-H"], ["-H", "-i"], ["-i"]]


def known_cases(tmp):
    observed = LATCH % "f"
    for enc in ENCODINGS:
        for delay, expected in [("0", False), ("1", True), ("3", True)]:
            v, _ = diag(tmp, observed, "alarm\n", COND, enc + ["-d", delay])
            check(v == expected, "latching fault %s -d %s: %s" % (enc, delay, v))
    v, _ = diag(tmp, observed, "alarm\n", COND, ["-H", "-d", "-1"])
    check(v is True, "latching fault unbounded delay: %s" % v)
    noisy = LATCH % "case f : TRUE; TRUE : {TRUE, FALSE}; esac"
    for model, obs, what in [(observed, "-- nothing observed\n", "unobserved alarm"),
                             (noisy, "alarm 3\n", "alarm without fault")]:
        for enc in ENCODINGS:
            for delay in ["0", "1", "3"]:
                v, out = diag(tmp, model, obs, COND, enc + ["-d", delay])
                check(v is False, "%s %s -d %s: %s" % (what, enc, delay, v))
                states = trace_states(out)
                check(any(s.get("twin_L.f") == "TRUE" and s.get("twin_R.f") == "FALSE"
                          for s in states), "%s %s: no faulty/nominal pair" % (what, enc))
                if obs.startswith("alarm"):
                    for s in states:
                        if s.get("h_obs_eq", "TRUE") == "TRUE":
                            check(s["twin_L.alarm"] == s["twin_R.alarm"],
                                  "%s %s: observations differ in %s" % (what, enc, s))


def refusals(tmp):
    """Bad input: one message naming the file's line, status 1, no verdict,
    and nothing written from a half-built twin plant."""
    model = LATCH % "f"
    cases = [
        (model, "alarm\nbad 0\n", COND, [],
         "Error: Line #2 in observables file has an invalid format. Aborting parsing.\n"
         "'bad 0'\n"),
        (model, "alarm\n", "CONDITION_L f\nRESTRICTION alarm\n", [],
         "Error in diagnosability conditions file at line 2.\n"),
        (model, "alarm\n", COND, ["-i", "-d", "-1"],
         "Error: Only fixed-delay properties can be expressed as invariant properties.\n"),
        (model, "alarm\n", COND, ["-d", "-2"], "Error: Invalid diagnosis delay.\n"),
        (model, "nope\n", COND, [], "Symbol 'nope' not found in model.\n"),
        (model + "DEFINE seen := fail;\n", "seen\n", COND, [],
         "Error: DEFINEs depending on input variables (twin_L.seen/seen) are not supported as "
         "observables.\n"),
        ("MODULE twin_L\n" + model, "alarm\n", COND, [],
         "Error: A module named 'twin_L' is already present in the original model.\n"),
        ("MODULE main\nVAR x : boolean\n", "x\n", COND, [], "line 3"),
        ("MODULE main\nVAR x : boolean;\nASSIGN next(x) := y;\n", "x\n", COND, [],
         "line 3: \"twin_L.y\" undefined"),
    ]
    for model_text, obs, cond, flags, message in cases:
        twin = os.path.join(tmp, "refused.smv")
        write(tmp, "m.smv", model_text)
        write(tmp, "obs.txt", obs)
        write(tmp, "cond.txt", cond)
        r = run([DIAG] + flags + ["-w", "refused.smv", "-O", "obs.txt", "-C", "cond.txt",
                                  "m.smv"], tmp)
        check(r.returncode == 1 and message in r.stderr and not verdicts(r.stdout)
              and not os.path.exists(twin),
              "refusal %r: status %d, %r" % (message, r.returncode, r.stderr[-300:]))


def written_twin_plant(tmp):
    restricted = COND + "RESTRICTION !alarm\nCONTEXT_R !alarm\n"
    for model, obs, cond in [(LATCH % "f", "alarm\n", COND), (LATCH % "f", "\n", COND),
                             (LATCH % "f", "alarm\n", restricted)]:
        for enc in ENCODINGS:
            for delay in ["0", "1"]:
                v, _ = diag(tmp, model, obs, cond, enc + ["-d", delay], twin="twin.smv")
                if v is None:
                    continue
                r = run([COREBATCH, "twin.smv"], tmp)
                check(verdicts(r.stdout) == [v],
                      "written %s -d %s: BDD %s, driver %s" % (enc, delay, r.stdout[-200:], v))
                text = open(os.path.join(tmp, "twin.smv")).read()
                # Bounded model checking of an invariant p as the LTL G p.
                write(tmp, "twin_ltl.smv", re.sub(r"INVARSPEC\n(.*)", r"LTLSPEC\nG (\1)", text))
                r = run([COREBATCH, "-bmc", "-bmc_length", "20", "twin_ltl.smv"], tmp)
                found = "is false" in r.stdout
                check(found == (not v), "written %s -d %s: BMC found %s, driver %s"
                      % (enc, delay, found, v))


# ---------------------------------------------------------------------------
# Random models and the brute force

def rand_expr(rng, names, depth):
    """A random Boolean expression as (SMV text, Python text)."""
    if depth == 0 or rng.random() < 0.3:
        leaf = rng.choice(names + ["TRUE", "FALSE"])
        return leaf, {"TRUE": "True", "FALSE": "False"}.get(leaf, leaf)
    op = rng.choice(["&", "|", "xor", "!"])
    if op == "!":
        a, pa = rand_expr(rng, names, depth - 1)
        return "!(%s)" % a, "(not %s)" % pa
    (a, pa), (b, pb) = rand_expr(rng, names, depth - 1), rand_expr(rng, names, depth - 1)
    py = {"&": "and", "|": "or", "xor": "!="}[op]
    return "(%s %s %s)" % (a, op, b), "(%s %s %s)" % (pa, py, pb)


def ev(expr, env):
    return bool(eval(expr[1], {}, dict(env)))


def random_case(rng):
    n = rng.randint(1, 4)
    xs = ["x%d" % i for i in range(n)]
    state = ["f"] + xs
    nexts = {x: rand_expr(rng, state + ["fail"], 2) for x in xs}
    inits = {x: rng.choice([True, False]) for x in xs}
    obs = [x for x in xs if rng.random() < 0.5]
    if rng.random() < 0.3:
        obs.append("fail")  # an input observable
    ctx_l = rand_expr(rng, xs, 1) if rng.random() < 0.3 else None
    restriction = rand_expr(rng, xs, 1) if rng.random() < 0.3 else None
    lines = ["MODULE main", "IVAR fail : boolean;", "VAR f : boolean;"]
    lines += ["  %s : boolean;" % x for x in xs]
    lines += ["ASSIGN", "  init(f) := FALSE; next(f) := f | fail;"]
    for x in xs:
        lines.append("  init(%s) := %s; next(%s) := %s;"
                     % (x, "TRUE" if inits[x] else "FALSE", x, nexts[x][0]))
    model = "\n".join(lines) + "\n"
    cond = COND
    if ctx_l is not None:
        cond += "CONTEXT_L %s\n" % ctx_l[0]
    if restriction is not None:
        cond += "RESTRICTION %s\n" % restriction[0]
    spec = dict(state=state, xs=xs, nexts=nexts, inits=inits, obs=obs, ctx_l=ctx_l,
                restriction=restriction)
    return model, "".join(o + "\n" for o in obs), cond, spec


def successors(spec, s):
    for fail in (False, True):
        env = dict(s)
        env["fail"] = fail
        t = {"f": s["f"] or fail}
        for x in spec["xs"]:
            t[x] = ev(spec["nexts"][x], env)
        yield fail, tuple(sorted(t.items()))


def brute_force(spec, delay, infinite):
    """True when diagnosable: no pair of runs, twin_L faulty and twin_R not at
    some step k (after both passed the restriction), with equal observations
    up to step k + delay (forever for delay -1). With infinite (the LTL
    encoding), the pair must also go on forever in the twin plant: moving
    on, or stopping both copies once the observations differ; a state
    context can end a run and so hide a pair from the LTL check."""
    init = {"f": False}
    init.update(spec["inits"])
    s0 = tuple(sorted(init.items()))

    def in_context(sl):
        return spec["ctx_l"] is None or ev(spec["ctx_l"], dict(sl))

    def same(sl, sr):
        dl, dr = dict(sl), dict(sr)
        return all(dl[o] == dr[o] for o in spec["obs"] if o != "fail")

    def rest(s):
        return spec["restriction"] is None or ev(spec["restriction"], dict(s))

    # Both copies move; yields (next pair, inputs observed alike).
    def moves(p):
        sl, sr, ml, mr = p
        nml, nmr = ml or rest(sl), mr or rest(sr)
        for il, tl in successors(spec, dict(sl)):
            for ir, tr in successors(spec, dict(sr)):
                if in_context(tl):
                    yield (tl, tr, nml, nmr), "fail" not in spec["obs"] or il == ir

    def step(p):
        for q, alike in moves(p):
            if alike and same(q[0], q[1]):
                yield q

    def tle(p):
        sl, sr, ml, mr = p
        need = spec["restriction"] is not None
        return dict(sl)["f"] and not dict(sr)["f"] and (not need or (ml and mr))

    start = (s0, s0, False, False)
    if not in_context(s0) or not same(s0, s0):
        return True
    reach, todo = {start}, [start]
    while todo:
        p = todo.pop()
        for q in step(p):
            if q not in reach:
                reach.add(q)
                todo.append(q)
    if delay < 0:
        alive = set(reach)
        while True:
            keep = {p for p in alive if any(q in alive for q in step(p))}
            if keep == alive:
                break
            alive = keep
        return not any(tle(p) and p in alive for p in reach)
    alive = set(reach)
    if infinite:
        everything, todo = set(reach), list(reach)
        while todo:
            p = todo.pop()
            for q, _ in moves(p):
                if q not in everything:
                    everything.add(q)
                    todo.append(q)
        # Diverged observations stop both copies for good: that goes on.
        forever = set(everything)
        while True:
            keep = {p for p in forever
                    if not same(p[0], p[1])
                    or any(not alike or not same(q[0], q[1]) or q in forever
                           for q, alike in moves(p))}
            if keep == forever:
                break
            forever = keep
        alive &= forever
    for _ in range(delay):
        alive = {p for p in reach if any(q in alive for q in step(p))}
    return not any(tle(p) and p in alive for p in reach)


def random_cases(tmp):
    rng = random.Random(SEED)
    for i in range(COUNT):
        model, obs, cond, spec = random_case(rng)
        for delay in [-1, 0, 3]:
            encodings = [["-H"]] if delay < 0 else ENCODINGS
            for enc in encodings:
                expected = brute_force(spec, delay, "-i" not in enc)
                tally[expected] += 1
                v, _ = diag(tmp, model, obs, cond, enc + ["-d", str(delay)])
                check(v == expected, "random %d %s -d %d: driver %s, brute force %s\n%s%s%s"
                      % (i, enc, delay, v, expected, model, obs, cond))


with tempfile.TemporaryDirectory() as tmp:
    known_cases(tmp)
    refusals(tmp)
    written_twin_plant(tmp)
    random_cases(tmp)
print("%d failure(s); random verdicts: %d diagnosable, %d not"
      % (len(failures), tally[True], tally[False]))
sys.exit(1 if failures else 0)
