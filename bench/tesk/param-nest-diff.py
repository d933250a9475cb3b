#!/usr/bin/python3
"""Nested big_and, big_or and count in parametric refinement against the
instances and against evaluation.

An array of n cells (n a parameter between 1 and at most 4), each
guaranteeing always (o & v = 0), gives the system z[i] := s[i].o & i != h
(h drawn, or no hole) and w[i] := s[i].v + i. The system's contracts
guarantee always F for random formulas F of big_and, big_or and count
nested up to three deep, whose inner ranges are bounded by the outer
indexes (for 0 <= j < i, for i < j <= n - 1, ...) and whose bodies
compare z and w at the indexes; now and then a parametric contract
p[j] (forall j, 0 <= j < n) has j among the outer indexes. Every range
stays within 0..n-1 and is never reversed, so each instance reads it.
The values of z and w are fixed, so F is true or false for each n, which
Python computes: tesk_check_param_refinement must give each contract OK
where F holds for every n and otherwise a valid region that holds exactly
for the n where F does, and tesk_check_refinement on the instance for each
n must agree.

Before the outer operator was expanded first, a bound naming an outer
index stopped the parametric check with "'__index_N' is not an arch
parameter" while every instance was checked: seed 91802, 0 of 30 cases
agreed. After the mend, seeds 91801 to 91900 (release build), 20 cases
each by seed modulo 3 (the default engine, -a bmc -k 12, -a ic3): 0
disagreements in 2,000 cases.

With "guard" (first among the words after SEED) p[j] is drawn more often
and has a guard over j and n (j > 0, j = n - 1, (j < 1 | n > 2), ...),
written on its refinement header too or on the contract only: p must
hold where its guarantee holds for the j the guard admits, and the
instance must check exactly those p[j].

Before a guard naming the index was conjoined inside the range's
disjunction and decided per index by the instantiation, the parametric
check stopped on '"system_inst.j" undefined' or, with the guard on the
contract only, checked nothing, and the instantiation left p[j]
parametric or refused p[0]: seeds 91901 to 91903 with guard, 10 of 60
cases agreed. After the mend (release build), 20 cases each by seed
modulo 3 (the default engine, -a bmc -k 12, -a ic3): seeds 91901 to
91925 with guard and 91926 to 91950 without, 0 disagreements in 1,000
cases.

With "header" instead, p[j] has a guard or none and its refinement
header a guard of its own: the contract's, the contract's written
otherwise (j >= 1 for j > 0, ...), none, or another one (over a
contract with or without a guard). p must hold where its guarantee holds
for the j both guards admit, and the instance must check exactly those
p[j]. While a header under another guard than its contract's was
refused, seeds 92031 to 92060 with header (10 cases each, the engine by
seed modulo 3 as above): 159 of 300 cases agreed, every case whose
header guard differed stopped the check. After the refinement was read
within the conjunction of both guards: 300 of 300, and seeds 92001 to
92030 with guard 300 of 300 before and after (release builds).

With "port" (among the first words after SEED) the system also has an
input port k, w[i] := count(for 0 <= c < i, s[c].o) + s[i].v (still i),
and the bodies also read w and z at k where k names an element
((k >= 0 & k < n) -> w[k] - w[i] < d, (k >= 0 & k < n) -> z[k]): F must
hold for every k, which Python decides over k from -1 to n.

Before an array read at a port index was split on the index ahead of the
connections, the count got the bound k and the parametric check was
refused ("... is bounded by 'k' ..."), and z[k] named the instance s[k]
("system_inst.s[k].o" undefined), while every instance was checked:
seeds 92101 to 92119 with port, 10 cases each, 14 of 190 cases agreed.
After the mend (release build), 25 cases each by seed modulo 3 (the
default engine, -a bmc -k 12, -a ic3): seeds 92101 to 92130 with port,
92131 to 92145 with guard and port, 92146 to 92160 without either: 0
disagreements in 1,500 cases.

With "outside" instead of "port" the bodies also read w at k with no
guard or half of one ((k < n -> w[k] - w[i] < d), (k >= 0 -> ...),
(w[k] - w[i] < d)): an instance reads w outside 0..n-1 as its last
element w[n - 1], and so must the parametric check. While the
obligation read the widest array there, whose elements past n - 1 are
free, seeds 92161 to 92175 with outside (10 cases each, the engine by
seed modulo 3 as above): 135 of 150 cases agreed, the parametric check
refuting values the instances refine or stopping undecided. After it read
w[n - 1] (release build), seeds 92161 to 92190: 299 of 300; the one left,
seed 92188 (-a bmc -k 12) case 8, is the instance's BMC reading the
element chain's out-of-range default as TRUE where the other engines read
the last element.

Not part of the test suite:

    bench/tesk/param-nest-diff.py build/release/tesk [COUNT [SEED [guard|header] [port|outside] [ENGINE OPTIONS]]]
"""
import os
import random
import re
import sys
import tempfile

from teskrun import run_command, usage_status

USAGE = "param-nest-diff.py TESK [COUNT [SEED [guard|header] [port|outside] [ENGINE OPTIONS]]]"

CONTRACTS = 3


def draw_range(rng, var, scope):
    """(lo, lo_rel, hi, hi_rel) with lo_rel and hi_rel '<' or '<='."""
    lows = [("0", "<=")] + [(y, r) for y in scope for r in ("<=", "<")]
    highs = [("n", "<"), ("n - 1", "<=")] + [(y, r) for y in scope for r in ("<", "<=")]
    highs += [(f"{y} + 1", "<") for y in scope]
    return rng.choice(lows) + rng.choice(highs)


def index_values(rng_tuple, env):
    lo, lo_rel, hi, hi_rel = rng_tuple
    first = eval(lo, {}, env) + (1 if lo_rel == "<" else 0)
    end = eval(hi, {}, env) + (1 if hi_rel == "<=" else 0)
    return first, end


def draw_atom(rng, var, scope, port=False):
    others = scope + [var]
    kind = rng.randrange(9 if port == "outside" else 8 if port else 5)
    if kind == 8:
        return ("wko", var, rng.choice(["k < n", "k >= 0", None]), rng.randint(-1, 2))
    if kind == 5 or kind == 6:
        return ("wk", var, rng.randint(-1, 2))
    if kind == 7:
        return ("zk", var)
    if kind == 0:
        return ("z", var, rng.random() < 0.3)
    if kind == 1:
        return ("wdiff", var, rng.choice(others), rng.randint(-1, 2))
    if kind == 2:
        return ("wlt", var, rng.randint(0, 3))
    if kind == 3 and scope:
        return ("ieq", var, rng.choice(scope))
    return ("z", var, False)


def draw(rng, scope, depth, names, port=False):
    var = names[len(scope)]
    rng_tuple = draw_range(rng, var, scope)
    inner = scope + [var]
    if depth > 1 and rng.random() < 0.75:
        body = draw(rng, inner, depth - 1, names, port)
        # A body must name its index (a count, big_or or big_and whose body
        # does not is refused).
        if rng.random() < 0.5 or var not in text(body).replace("(", " ").split():
            atom = draw_atom(rng, var, scope, port)
            body = ("and" if rng.random() < 0.5 else "or", atom, body)
    else:
        body = draw_atom(rng, var, scope, port)
        if rng.random() < 0.3:
            body = ("or", body, draw_atom(rng, var, scope, port))
    if rng.random() < 0.25:
        # count(...) compared with a number or an outer index.
        right = rng.choice([str(rng.randint(0, 2))] + scope)
        return ("count", var, rng_tuple, body, rng.choice(["<", "=", ">="]), right)
    return (rng.choice(["big_and", "big_or"]), var, rng_tuple, body)


def text(f):
    kind = f[0]
    if kind == "z":
        return f"!z[{f[1]}]" if f[2] else f"z[{f[1]}]"
    if kind == "wdiff":
        return f"w[{f[1]}] - w[{f[2]}] < {f[3]}"
    if kind == "wlt":
        return f"w[{f[1]}] < {f[2]}"
    if kind == "ieq":
        return f"{f[1]} = {f[2]}"
    if kind == "wk":
        return f"((k >= 0 & k < n) -> w[k] - w[{f[1]}] < {f[2]})"
    if kind == "wko":
        read = f"w[k] - w[{f[1]}] < {f[3]}"
        return f"({f[2]} -> {read})" if f[2] is not None else f"({read})"
    if kind == "zk":
        # Names the index, as a body must.
        return f"((k >= 0 & k < n & {f[1]} >= 0) -> z[k])"
    if kind in ("and", "or"):
        op = "&" if kind == "and" else "|"
        return f"({text(f[1])} {op} {text(f[2])})"
    var, (lo, lo_rel, hi, hi_rel), body = f[1], f[2], f[3]
    head = f"for {lo} {lo_rel} {var} {hi_rel} {hi}"
    if kind == "count":
        return f"(count({head}, {text(body)}) {f[4]} {f[5]})"
    return f"{kind}({head}, {text(body)})"


class Reversed(Exception):
    pass


def value(f, env, z, w, n):
    """F's truth (count's number) at n; Reversed for a range that ends
    before it starts or leaves 0..n-1."""
    kind = f[0]
    if kind == "z":
        return z[env[f[1]]] != f[2]
    if kind == "wdiff":
        return w[env[f[1]]] - w[env[f[2]]] < f[3]
    if kind == "wlt":
        return w[env[f[1]]] < f[2]
    if kind == "ieq":
        return env[f[1]] == env[f[2]]
    if kind in ("wk", "zk"):
        k = env["k"]
        if not 0 <= k < n:
            return True
        return w[k] - w[env[f[1]]] < f[2] if kind == "wk" else z[k]
    if kind == "wko":
        # An instance reads outside its array the last element.
        k = env["k"]
        if f[2] is not None and not eval(f[2], {}, {"k": k, "n": n}):
            return True
        return w[k if 0 <= k < n else n - 1] - w[env[f[1]]] < f[3]
    if kind in ("and", "or"):
        # Both sides, so that a range that leaves 0..n-1 is always found.
        left, right = value(f[1], env, z, w, n), value(f[2], env, z, w, n)
        return left and right if kind == "and" else left or right
    var = f[1]
    first, end = index_values(f[2], dict(env, n=n))
    if end < first or first < 0 or end > n:
        raise Reversed()
    # Every instance of the body is read, as each instance checks them all.
    results = [value(f[3], dict(env, **{var: k}), z, w, n) for k in range(first, end)]
    if kind == "big_and":
        return all(results)
    if kind == "big_or":
        return any(results)
    count = sum(1 for r in results if r)
    right = int(f[5]) if f[5].isdigit() else env[f[5]]
    return {"<": count < right, "=": count == right, ">=": count >= right}[f[4]]


# Guards of p[j] over its index (and n): the Python test and the text.
GUARDS = [
    (lambda j, n: j > 0, "j > 0"),
    (lambda j, n: j < n - 1, "j < n - 1"),
    (lambda j, n: j == n - 1, "j = n - 1"),
    (lambda j, n: j != 1, "j != 1"),
    (lambda j, n: j < 1 or n > 2, "(j < 1 | n > 2)"),
]

# The same guards written otherwise (j is never negative).
EQUIVALENT = {
    "j > 0": "j >= 1",
    "j < n - 1": "j + 1 < n",
    "j = n - 1": "j + 1 = n",
    "j != 1": "(j < 1 | j > 1)",
    "(j < 1 | n > 2)": "(j = 0 | n >= 3)",
}


def draw_header_guards(rng):
    """(contract guard, header guard, admits) for the header mode: the
    header repeats the contract's guard, writes it otherwise, has none,
    or has another one (the contract then possibly none); a guard is
    (test, text) or None, and admits(j, n) is the conjunction."""
    contract = rng.choice(GUARDS + [None])
    kind = rng.choice(["same", "equivalent", "none", "other"]) if contract is not None else "other"
    if kind == "same":
        header = contract
    elif kind == "equivalent":
        header = (contract[0], EQUIVALENT[contract[1]])
    elif kind == "none":
        header = None
    else:
        header = rng.choice([g for g in GUARDS if g is not contract])
    guards = [g for g in (contract, header) if g is not None]
    return contract, header, lambda j, n: all(g[0](j, n) for g in guards)


def model(assumption, hole, guarantees, param_guarantee, guard=None, header_guard=None,
          port=False):
    """header_guard is the text of the header's guard, None for the
    contract's and "" for none."""
    contracts = "".join(f"""
    CONTRACT c{k}
      assume: TRUE;
      guarantee: always {g};""" for k, g in enumerate(guarantees))
    refinements = "".join(f"""
    CONTRACT c{k} REFINEDBY s[i].k for 0 <= i < n;""" for k in range(len(guarantees)))
    if param_guarantee is not None:
        own = f" if {guard}" if guard is not None else ""
        header = own if header_guard is None else f" if {header_guard}" if header_guard else ""
        contracts += f"""
    CONTRACT p[j] (forall j, 0 <= j < n){own}
      assume: TRUE;
      guarantee: always {param_guarantee};"""
        refinements += f"""
    CONTRACT p[j] (forall j, 0 <= j < n){header} REFINEDBY s[i].k for 0 <= i < n;"""
    z = "s[i].o" if hole is None else f"s[i].o & i != {hole}"
    k = "\n    INPUT PORT k : integer;" if port else ""
    w = "count(for 0 <= c < i, s[c].o) + s[i].v" if port else "s[i].v + i"
    return f"""COMPONENT system
  INTERFACE
    PARAMETER n : integer;
    PARAMETER ASSUMPTIONS {assumption};{k}
    OUTPUT PORT z : array (n) of boolean;
    OUTPUT PORT w : array (n) of integer;{contracts}
  REFINEMENT
    SUB s : array (n) of Cell;
    CONNECTION z[i] := {z} for 0 <= i < n;
    CONNECTION w[i] := {w} for 0 <= i < n;{refinements}

COMPONENT Cell
  INTERFACE
    OUTPUT PORT o : boolean;
    OUTPUT PORT v : integer;
    CONTRACT k
      assume: TRUE;
      guarantee: always (o & v = 0);
"""


def run(tesk, work, script):
    return run_command(tesk, work, script)[0]


def verdicts(output):
    """Contract name -> (word, valid region or None) of the implementation
    checks."""
    found = {}
    for part in output.split("Checking the correct implementation of \"")[1:]:
        name = part.split('"', 1)[0]
        words = re.findall(r"\[(NOT OK|BOUND OK|OK)\]", part.split("environment")[0])
        valid = re.search(r"\[OK with the following assumption '(.*)'\]", part)
        found[name] = (words[0] if words else None, valid.group(1) if valid else None)
    return found


def holds(region, n):
    text = re.sub(r"\bn\b", str(n), region)
    text = text.replace("!=", " ne ").replace(">=", " ge ").replace("<=", " le ")
    text = text.replace("=", "==").replace(" ne ", "!=").replace(" ge ", ">=").replace(" le ", "<=")
    text = text.replace("&", " and ").replace("|", " or ").replace("!", " not ")
    text = text.replace("TRUE", "True").replace("FALSE", "False")
    return eval(text)


def draw_case(rng, guarded=False, headers=False, port=False):
    """A case whose ranges all read within 0..n-1 for every n; guarded
    gives p[j] a guard over j, also on its refinement header or not;
    headers gives the header a guard of its own (draw_header_guards);
    port reads w and z at the port k too. The guards come back as
    (contract guard text or None, header guard text as model takes it,
    admits)."""
    n_lo = rng.randint(1, 2)
    n_hi = min(4, n_lo + rng.randint(0, 2))
    hole = rng.choice([None, 0, 1, 2])
    names = ["i", "j", "h", "g"]
    while True:
        formulas = [draw(rng, [], rng.choice([1, 2, 2, 3, 3]), names, port)
                    for _ in range(CONTRACTS)]
        param = draw(rng, ["j"], rng.randint(1, 2), ["j", "i", "h", "g"], port) \
            if rng.random() < (0.8 if guarded or headers else 0.4) else None
        if headers and param is not None:
            contract, header, admits = draw_header_guards(rng)
            guards = (contract[1] if contract is not None else None,
                      header[1] if header is not None else "", admits)
        else:
            guard = rng.choice(GUARDS) if guarded and param is not None else None
            on_header = rng.random() < 0.5 if guard is not None else True
            admits = guard[0] if guard is not None else (lambda j, n: True)
            guards = (guard[1] if guard is not None else None, None if on_header else "", admits)
        try:
            expected = {}
            for n in range(n_lo, n_hi + 1):
                z = [k != hole for k in range(n)]
                w = list(range(n))
                # Every value of the port, in and out of the array.
                ports = range(-1, n + 1) if port else [0]
                for k, f in enumerate(formulas):
                    expected[(f"c{k}", n)] = all(value(f, {"k": v}, z, w, n) for v in ports)
                if param is not None:
                    expected[("p", n)] = all(value(param, {"j": j, "k": v}, z, w, n)
                                             for j in range(n) if admits(j, n) for v in ports)
            return n_lo, n_hi, hole, formulas, param, expected, guards
        except (Reversed, IndexError):
            continue


def one_case(tesk, rng, index, options, guarded=False, headers=False, port=False):
    n_lo, n_hi, hole, formulas, param, expected, guards = draw_case(rng, guarded, headers, port)
    guard, header_guard, admits = guards
    assumption = f"n >= {n_lo} & n <= {n_hi}"
    guarantees = [text(f) for f in formulas]
    param_text = text(param) if param is not None else None
    names = [f"c{k}" for k in range(len(formulas))] + (["p"] if param is not None else [])
    label = f"case {index} ({assumption}, hole {hole})"
    if guard is not None or header_guard:
        shown = "the contract's" if header_guard is None else header_guard or "none"
        label = label[:-1] + f", p if {guard}, header guard {shown})"
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "p.kyv"), "w") as f:
            f.write(model(assumption, hole, guarantees, param_text, guard, header_guard, port))
        checked = verdicts(run(tesk, work, "set counter_examples 0\n"
                               f"tesk_check_param_refinement -i p.kyv {options}").stdout)
        agree = True
        for n in range(n_lo, n_hi + 1):
            inst = run(tesk, work, f'tesk_instantiate_parametric_arch -i p.kyv -p "n = {n}" '
                                   f'-o i.kyv\nreset\nset counter_examples 0\n'
                                   f'tesk_check_refinement -i i.kyv {options}')
            instance = verdicts(inst.stdout)
            for name in names:
                want = expected[(name, n)]
                word, valid = checked.get(name, (None, None))
                if word is None:
                    print(f"{label}: {name} without parametric verdict")
                    agree = False
                    continue
                param_ok = word != "NOT OK" or (valid is not None and holds(valid, n))
                if name == "p":
                    words = [instance.get(f"p[{j}]", (None,))[0]
                             for j in range(n) if admits(j, n)]
                    # An instance the guard leaves out is not checked.
                    extra = [j for j in range(n) if not admits(j, n) and f"p[{j}]" in instance]
                    if extra:
                        print(f"{label}: p, n = {n}: instances {extra} checked")
                        agree = False
                else:
                    words = [instance.get(name, (None,))[0]]
                if None in words:
                    print(f"{label}: {name}, n = {n}: instance without verdict\n"
                          f"{inst.stderr[-300:]}")
                    agree = False
                    continue
                instance_ok = "NOT OK" not in words
                if param_ok != want or instance_ok != want:
                    print(f"{label}: {name} n = {n}: expected {want}, parametric "
                          f"{param_ok}, instance {instance_ok}:\n  "
                          f"{param_text if name == 'p' else guarantees[int(name[1:])]}")
                    agree = False
        return agree


def main():
    status = usage_status(USAGE, __doc__, 1)
    if status is not None:
        return status
    tesk = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    words = sys.argv[4:]
    guarded = "guard" in words
    headers = "header" in words
    port = "outside" if "outside" in words else "port" in words
    options = " ".join(w for w in words if w not in ("guard", "header", "port", "outside"))
    rng = random.Random(seed)
    results = [one_case(tesk, rng, i, options, guarded, headers, port) for i in range(count)]
    print(f"{results.count(True)}/{count} agree (seed {seed})")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
