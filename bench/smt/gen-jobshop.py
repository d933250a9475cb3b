#!/usr/bin/env python3
"""Job-shop scheduling in difference logic (QF_IDL).

    gen-jobshop.py SEED JOBS MACHINES [--slack PERCENT]

Every job visits every machine once, in an order of its own, each operation
taking 1 to 9 time units; one operation at a time per machine. The makespan
bound is the larger of the busiest machine's load and the longest job, plus
PERCENT of it (default 20): near the optimum the search has to try many
orders of the operations on each machine. Start times are measured from a
variable z, as difference constraints need.
"""
import argparse
import random


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("jobs", type=int)
    ap.add_argument("machines", type=int)
    ap.add_argument("--slack", type=int, default=20)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    jobs, machines = args.jobs, args.machines
    ops = []  # per job: (machine, duration) in the job's order
    for _ in range(jobs):
        order = list(range(machines))
        rng.shuffle(order)
        ops.append([(m, rng.randint(1, 9)) for m in order])
    load = max(sum(d for job in ops for m, d in job if m == mm) for mm in range(machines))
    length = max(sum(d for _, d in job) for job in ops)
    bound = max(load, length) * (100 + args.slack) // 100
    out = ["(set-logic QF_IDL)", "(declare-fun z () Int)"]
    out += [f"(declare-fun s_{j}_{k} () Int)" for j in range(jobs) for k in range(machines)]
    for j, job in enumerate(ops):
        out.append(f"(assert (>= (- s_{j}_0 z) 0))")
        for k in range(machines - 1):
            out.append(f"(assert (>= (- s_{j}_{k + 1} s_{j}_{k}) {job[k][1]}))")
        out.append(f"(assert (<= (- s_{j}_{machines - 1} z) {bound - job[-1][1]}))")
    for m in range(machines):
        on = [(f"s_{j}_{k}", d) for j, job in enumerate(ops) for k, (mm, d) in enumerate(job)
              if mm == m]
        for a in range(len(on)):
            for b in range(a + 1, len(on)):
                (sa, da), (sb, db) = on[a], on[b]
                out.append(f"(assert (or (>= (- {sb} {sa}) {da}) (>= (- {sa} {sb}) {db})))")
    out.append("(check-sat)")
    print("\n".join(out))


if __name__ == "__main__":
    main()
