#!/usr/bin/env python3
"""Refinement verdicts of hybrid time against the written hybrid obligations
read back, on random specifications.

The specifications are engine-diff's (its hybrid, hybrid-integer and
continuous modes, with its --events, --params, --wide and --size). Each is
checked with tesk_check_refinement in hybrid time and written with
tesk_print_proof_obligations; each written obligation is read back by the
HRELTL reader as the obligation readback test reads it (satisfiable is
NOT OK, unsatisfiable OK). A definite verdict of one that the other
contradicts, an obligation the check decides but the reader cannot read,
a NOT OK obligation left unwritten, an error of either, or a reader that
exits other than 0 or reports a sanitizer fault after its verdict is a
problem.

Seeds 387341 to 387540 (release build), 3 specifications each, the mode by
seed modulo 10 (hybrid, hybrid --events --params, hybrid --wide,
hybrid-integer --params, continuous --events --params, hybrid --wide
--events --params, hybrid-integer --wide, continuous --wide --params,
hybrid --size 1 --params, hybrid-integer --events --params --wide): three
continuous specifications whose check proves an obligation that reads back
satisfiable, 387397 (specification 2), 387427 (2) and 387467 (0), each over
the next value of a negated parameter, rise(!r0) written !(!p) & !next(p):
the writer pushed next through the negation, while the reader gives next of
a truth value the meaning of a discrete step, so !next(p) held while time
passed. Mended, such a next value written within STEP
(hybrid/obligation_next_truth.kyv in the obligation readback test). Then
with the turn shifted by five, on the revision before that mend, and the 40
of these seeds ending in 4 or 7 on the sanitizer build with it; then with
it 4 each, by seed modulo 10 continuous, continuous --events --params,
continuous --wide, continuous --wide --params, continuous --size 1,
continuous --wide --events --params, continuous --params, continuous
--events, hybrid --wide --events --params, hybrid-integer --events --params
--wide: 0 problems in 800 specifications of the last pass (1,866
obligations compared) and 120 on the sanitizer build. Left apart then
("discrete-read"), the contradictions in models without a continuous
variable or an event clock, which the reader read in discrete time, where
time never passes, while the check lets it pass: 12 of the 600
specifications of the first pass (387370, specification 0: b's guarantee
always (then (i < 1) & historically (o)) lets no time pass, which the check
reads as no run, OK, and the reader as a discrete run, NOT OK), 4 of the
second, 15 obligations of the last and 9 on the sanitizer build.

Seeds 387541 to 387640 (release build), 3 specifications each, in each of
hybrid, hybrid --events --params --wide, hybrid-integer and hybrid-integer
--events --params --wide, with those contradictions counted as problems:
on the revision before the mend below, 37 obligations of 26 of the 1,200
specifications, all without a continuous variable or an event clock; 31
proved and read back satisfiable, 6 refuted and read back unsatisfiable
(387580, hybrid, specification 2: G !x0 & !X X !x0, which a time elapse
meets). Mended, such an obligation written with a continuous variable that
nothing reads (hybrid/obligation_no_time.kyv in the obligation readback
test), so the reader lets time pass and asks that it pass again and again,
as the check does: 0 problems in these 1,200 specifications (2,875
obligations compared) and in 387370 (hybrid) and 387394 (hybrid-integer
--events --params --wide).

Seeds 387841 to 388140, 3 specifications each, after that mend, in each of
hybrid, hybrid --events --params --wide, hybrid-integer, hybrid-integer
--events --params --wide, hybrid --events, hybrid --params, hybrid-integer
--wide, hybrid --size 1, hybrid-integer --size 1 --events --params,
continuous, continuous --events --params --wide and continuous --size 1
--events --params (release build; the 30 of these seeds ending in 7 in
each also on the sanitizer build, with the reader's exit and sanitizer
reports checked): 0 problems in 10,800 specifications (25,872 obligations
compared, 4,380 OK and 21,492 NOT OK on both sides) and in 1,080 on the
sanitizer build (2,577 obligations). Every obligation of hybrid,
hybrid --events --params --wide, hybrid-integer, hybrid-integer --events
--params --wide, hybrid --size 1 and hybrid-integer --size 1 --events
--params (12,875) is written with the unread continuous variable: these
generators make no continuous port and no event clock, so an obligation
with an event clock and no continuous variable is met only by the
obligation readback test.

Seeds 388201 to 388320, after the harness read discrete and timed time
too, twice: 3 specifications each in each of hybrid, hybrid --events
--params --wide, hybrid-integer --events --params --wide, continuous
--events --params --wide, hybrid --size 1 --params, timed, timed --events
--params, timed --size 1, domains --domain timed, integer-domains --domain
timed, finite --wide, word --wide --signed, integer --wide, real --wide and
finite --size 1; then 3 each in hybrid --events --params, hybrid-integer
--size 1 --events --params, continuous --size 1 --events --params, hybrid
--wide --size 1, continuous --wide, timed --wide --size 1 --events --params,
word-domains --domain timed, timed --events --params --size 1, timed --size
2, domains --domain timed --size 1, word --wide --size 1, integer, real
--size 1, word-domains --signed --wide and integer-domains (release build);
and the seeds ending in 5 on the sanitizer build by the first set. Hybrid
time: 0 problems in 3,780 specifications (9,085 obligations compared, 1,472
OK and 7,613 NOT OK on both sides). Timed time: 0 in 3,780 (9,087; 1,343
OK, 7,744 NOT OK). Discrete time over finite ports: 1,908 specifications,
4,580 obligations, one problem: 388282 (word --wide --size 1, specification
0), whose implementation obligation the batch checker read for longer than
the 600 s limit without dynamic reordering (3 s with it, the check 4 s):
the reader now reorders. Discrete time over integers and reals (1,872
specifications): the only reader is the timed-model driver, whose discrete
time lets whole time units pass, where X is false; of 3,133 obligations it
read, 26 read otherwise than the check, which bounded model checking and
IC3 confirm: 388212 (integer, specification 1: an environment obligation
satisfiable through G X x0 read back unsatisfiable), 388238 (integer --wide
and real --wide, specification 2: G X next(x0)), 388213 (real --size 1,
specification 0: an obligation unsatisfiable through O (X TRUE) read back
satisfiable); 19 more were counted apart after the change without a look
one by one. Such obligations are now counted apart, and those with a bounded operator, which that driver's IC3 refuses
in discrete time (1,290), too. No reader
exit other than 0, no sanitizer report.

Seeds 388441 to 388740 (release build), after discrete obligations over
integers and reals went to the SMT checker, 3 specifications each in each
of integer, integer --wide, integer --wide --size 1, integer --wide --size
2, real, real --wide, real --wide --size 1, real --wide --size 2,
integer-domains, integer-domains --wide, integer-domains --wide --size 1,
word --wide, word --wide --signed --size 1, and hybrid-integer --domain
discrete with --events --params --wide, --events --params --wide --size 1
and --params --size 1; the 30 of these seeds ending in 3 also on the
sanitizer build in the same sixteen: 0 problems in 14,400 specifications
(34,556 obligations compared, 6,231 OK and 28,325 NOT OK on both sides,
30,237 of them read by the SMT checker, none counted apart) and in 1,440
on the sanitizer build (3,471 obligations, 3,042 read by the SMT checker).
The word obligations have no integers: the batch checker read them all.
Of the 1,317 obligations of every fifth seed from 388441 in integer
--wide, real --wide --size 1 and hybrid-integer --domain discrete --events
--params --wide, 776 have a bounded operator. The SMT checker shares its
IC3 with the check, so the obligations over integers and reals of the 30
seeds ending in 5, in integer --wide, real --wide --size 1,
integer-domains --wide --size 1 and hybrid-integer --domain discrete
--events --params --wide, were also given to bounded model checking to
depth 12 (SBMC): each of the 700 NOT OK had a counterexample there, none
of the 155 OK.

Seeds 389261 to 389290 (release build), hybrid and timed time only: 3
specifications each in two of hybrid, hybrid --events --params --wide,
hybrid-integer --events --params --wide, continuous --events --params
--wide, hybrid --size 1 --params, timed, timed --events --params, timed
--size 1, domains --domain timed, integer-domains --domain timed, timed
--wide --size 1 --events --params and word-domains --domain timed (by seed
modulo 12 and shifted by six); then 3 each in one of hybrid --events
--params, hybrid-integer --size 1 --events --params, continuous --size 1
--events --params, hybrid --wide --size 1, continuous --wide, timed --wide
--size 1 --events --params, word-domains --domain timed, timed --events
--params --size 1, timed --size 2 and domains --domain timed --size 1 (by
seed modulo 10); and the runs of 389263, 389268, 389273, 389278, 389283 and
389288 by the first turn on the sanitizer build. Hybrid time: 0 problems in
120 specifications (289 obligations compared, 48 OK and 241 NOT OK on both
sides). Timed time: 0 in 150 (363; 57 OK, 306 NOT OK). On the sanitizer
build 18 specifications (44 obligations), 0 problems, no reader exit other
than 0, no sanitizer report.

Not part of the test suite:

    bench/tesk/readback-diff.py TESK HRELTLSAT [--mode hybrid|hybrid-integer|continuous|
                                                       finite|domains|integer|real|word|...|timed]
                                [--domain discrete|timed|hybrid]
                                [--corebatch COREBATCH] [--timedsmv TIMEDSMV]
                                [--smtcheck SMTCHECK]
                                [--count N] [--seed S] [--events] [--params] [--wide]
                                [--size Z] [--keep DIR]

Every mode of engine-diff is drawn. The time domain of the check is hybrid
for the hybrid modes, timed for timed and discrete for the others, or the
one --domain names (the modes domains, integer-domains and word-domains
mean the same in each). In discrete and timed time each obligation is
written as a model with its LTL property and read back as the obligation
readback test reads it: the property negated, the model checked by the
core's batch checker (discrete time, finite variables), by the SMT
checker's IC3 with k-liveness (discrete time with integers or reals: the
model untimed, X the next step, bounded operators counting steps), or by
the timed-model driver with IC3 (timed time); the negated property true is
OK, false NOT OK. Discrete obligations with integers or reals were read
by the timed-model driver before, whose discrete time is time in whole
units that still passes between steps, where X is false (seed 388212,
integer, specification 1: the environment obligation of b.k, satisfiable
through G X x0, read back unsatisfiable), and which reads no bounded
operator over [l, u] with 0 < l; the SMT checker reads them as the check
does, and the count "read by the SMT checker" says how many it read.

Seeds 389381 to 389460 (release build), 3 specifications each, the mode by
seed modulo 16 (hybrid --events --params --wide, integer --wide, real
--wide --size 1, timed --events --params, hybrid-integer --events --params
--wide, continuous --events --params --wide, integer-domains --wide, real
--size 1, word --wide --signed, hybrid-integer --domain discrete --events
--params --wide, finite --wide, domains --domain timed, integer, real,
word-domains --domain timed, continuous --size 1 --events --params); then
seeds 389681 to 389740, 5 each, the turn shifted by three; and the seeds
ending in 5 of the first pass (389385, 389395, ..., 389455), 3 each by the
same turn, on the sanitizer build: 0 problems in 540 specifications (1,298
obligations compared, 233 OK and 1,065 NOT OK on both sides, 561 of them
read by the SMT checker) and in 24 on the sanitizer build (59 obligations),
no reader exit other than 0, no sanitizer report.

Seeds 390231 to 390270 (release build), 3 specifications each, the mode by
seed modulo 8 (hybrid-integer --events --params, continuous --events
--params --size 1, timed --events --params --wide, word-domains --domain
timed --wide, integer-domains --domain timed, real --domain timed --size 1,
hybrid-integer --domain discrete --events --params, word --signed --wide
--size 1); then 390481 to 390520, 5 each, by seed modulo 8 hybrid --events
--params --wide, continuous --events --params, timed --size 2, domains
--domain timed --size 1, integer --wide, real --wide --size 1,
integer-domains --domain hybrid and word-domains --domain hybrid; and
390235, 390245, 390255 and 390265 on the sanitizer build by the first turn:
0 problems in 320 specifications (771 obligations compared, 110 OK and 661
NOT OK on both sides, 162 of them read by the SMT checker) and in 12 on
the sanitizer build (30 obligations), no reader exit other than 0, no
sanitizer report.

Seeds 390881 to 390904 (release build), 3 specifications each, the mode by
seed modulo 8 (the rotation of 390231 to 390270); and 390885 on the
sanitizer build: 0 problems in 72 specifications on the release build (187
obligations checked and written back alike, 23 read by the SMT checker) and
3 on the sanitizer build, no sanitizer report.

Seeds 391233 to 391244 (release build), 3 specifications each, the mode by
seed modulo 8 (the rotation of 390231 to 390270): 0 problems in 36
specifications on the release build (89 obligations checked and written
back alike).
"""
import argparse
import collections
import importlib
import importlib.util
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ed = importlib.import_module("engine-diff")


def load_readback():
    path = os.path.join(HERE, "..", "..", "tests", "regress", "tesk", "run-obligation-readback.py")
    found = importlib.util.spec_from_file_location("obligation_readback", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    # The reader's verdict is read from its status line, printed before a
    # leak report or a crash at exit would be: keep what ran for check().
    module.reader_runs = []

    def run_reader(command, work):
        # The batch checker keeps the built variable order unless told:
        # without reordering the tableau of a deep word obligation (seed
        # 388282, word --wide --size 1, specification 0) ran past 600 s,
        # with it 3 s, as the check itself reorders.
        if os.path.basename(command[0]) == "corebatch":
            command = command[:1] + ["-dynamic"] + command[1:]
        r = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, timeout=600)
        module.reader_runs.append((r.returncode, r.stdout + r.stderr))
        return r.stdout + r.stderr
    module.run_reader = run_reader
    return module


def check(rb, tesk, readers, domain, work, tally):
    """The problems of the specification s.kyv in WORK."""
    ext = ".hreltl" if domain == "hybrid" else ".smv"
    try:
        out = rb.run_tesk(tesk, work, domain, ["set counter_examples 0", "set bmc_length 30",
                                               "tesk_check_refinement -i s.kyv"])
        written = rb.run_tesk(tesk, work, domain, ["tesk_print_proof_obligations -i s.kyv"])
    except subprocess.TimeoutExpired as error:
        return [f"out of time ({error.timeout} s)"]
    problems = []
    if "rror" in out or "rror" in written:
        problems.append("error: " + (out + written)[-600:])
    for key, verdict in rb.check_verdicts(out).items():
        path = os.path.join(work, f"s.kyv_{key}{ext}")
        if not os.path.exists(path):
            # An obligation whose assumption is TRUE is not written: it holds.
            if verdict != "OK":
                problems.append(f"{key}: {verdict}, not written")
            continue
        rb.reader_runs.clear()
        try:
            got = rb.readback_verdict(readers, work, domain, path)
        except subprocess.TimeoutExpired:
            got = "unread: out of time"
        for code, text in rb.reader_runs:
            # The batch checker refuses integers by design: the SMT checker
            # reads that obligation next.
            refused = "infinite precision variables" in text
            if (code != 0 and not refused) or "Sanitizer" in text or "runtime error" in text:
                problems.append(f"{key}: reader exit {code}: " + text[-400:])
        tally[f"check {verdict}, written {got[:6]}"] += 1
        if any("infinite precision variables" in text for _, text in rb.reader_runs):
            tally["read by the SMT checker"] += 1
        if verdict not in ("OK", "NOT OK") or got == verdict:
            continue
        problems.append(f"{key}: {verdict}, written {got}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("hreltlsat")
    parser.add_argument("--mode", default="continuous",
                        choices=["hybrid", "hybrid-integer", "continuous", "finite", "domains",
                                 "integer", "integer-domains", "real", "word", "word-domains",
                                 "timed"])
    parser.add_argument("--domain", choices=["discrete", "timed", "hybrid"])
    parser.add_argument("--corebatch")
    parser.add_argument("--timedsmv")
    parser.add_argument("--smtcheck")
    parser.add_argument("--signed", action="store_true")
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--wide", action="store_true")
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--keep")
    ed.add_port_options(parser)
    args = parser.parse_args()
    domain = args.domain or ("hybrid" if args.mode in ("hybrid", "hybrid-integer", "continuous")
                             else "timed" if args.mode == "timed" else "discrete")
    if domain != "hybrid" and not (args.corebatch and args.timedsmv and args.smtcheck):
        parser.error("discrete and timed time need --corebatch, --timedsmv and --smtcheck")
    # As in engine-diff: timed time draws the bounded operators, and the
    # added ports are for the modes that take them.
    args.wide = args.wide or args.mode == "timed"
    if (args.events or args.params) and args.mode not in ed.ALONE:
        parser.error(f"--events and --params take a mode of {', '.join(ed.ALONE)}")
    ed.SIGNED = args.signed
    ed.grow(args.size)
    ed.widen(args.mode, args.events, args.params)
    rb = load_readback()
    tesk = os.path.abspath(args.tesk)
    readers = tuple(p and os.path.abspath(p)
                    for p in (args.corebatch, args.timedsmv, args.hreltlsat, args.smtcheck))
    rng = random.Random(args.seed)
    tally = collections.Counter()
    failures = 0
    for n in range(args.count):
        kyv = ed.random_spec(rng, args.mode, False, args.wide, args.size)[0]
        work = tempfile.mkdtemp(prefix="readback-diff.")
        try:
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            problems = check(rb, tesk, readers, domain, work, tally)
            if problems:
                failures += 1
                print(f"seed {args.seed} specification {n}: " + "; ".join(problems), flush=True)
                if args.keep:
                    keep = os.path.join(args.keep, f"{args.seed}_{n}")
                    shutil.copytree(work, keep, dirs_exist_ok=True)
        finally:
            shutil.rmtree(work)
    print(f"{args.count} specifications ({args.mode}, {domain} time), "
          f"{dict(sorted(tally.items()))}, "
          f"{failures} with problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
