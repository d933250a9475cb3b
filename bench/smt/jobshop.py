"""Job-shop scheduling as difference constraints, shared by the integer
(QF_IDL) and real (QF_RDL) script generators: precedences within a job,
disjunctive machine use, a makespan bound, then a tighter bound tried under
a push."""


def jobshop(rng, n, logic, sort, num):
    """Script lines; `num` writes a constant in the logic's syntax."""
    # A negative numeral is a symbol in SMT-LIB: it is written as a negation.
    plain = num
    num = lambda k: plain(k) if k >= 0 else f"(- {plain(-k)})"  # noqa: E731
    jobs, machines = max(2, n // 4), 2 + n % 2
    out = [f"(set-logic {logic})"]
    tasks = []
    for j in range(jobs):
        for m in range(machines):
            t = f"t_{j}_{m}"
            out.append(f"(declare-fun {t} () {sort})")
            tasks.append((j, m, t, rng.randint(1, 6)))
    out.append(f"(declare-fun z () {sort})")
    for j, m, t, d in tasks:
        out.append(f"(assert (>= (- {t} z) {num(0)}))")
        if m + 1 < machines:
            out.append(f"(assert (>= (- t_{j}_{m + 1} {t}) {num(d)}))")
    for m in range(machines):
        on = [(t, d) for _, mm, t, d in tasks if mm == m]
        for a in range(len(on)):
            for b in range(a + 1, len(on)):
                (ta, da), (tb, db) = on[a], on[b]
                out.append(f"(assert (or (>= (- {tb} {ta}) {num(da)}) (>= (- {ta} {tb}) {num(db)})))")
    total = sum(d for _, _, _, d in tasks)
    bound = rng.randint(total // machines, total)
    for j in range(jobs):
        t, d = f"t_{j}_{machines - 1}", tasks[j * machines + machines - 1][3]
        out.append(f"(assert (<= (- {t} z) {num(bound - d)}))")
    out.append("(check-sat)")
    out.append("(push 1)")
    out.append(f"(assert (<= (- t_0_{machines - 1} z) {num(max(0, bound // 2))}))")
    out.append("(check-sat)")
    out.append("(pop 1)")
    out.append("(check-sat)")
    return out
