#!/usr/bin/env python3
"""The proof obligations written by tesk_print_proof_obligations ask what
tesk_check_refinement asks: each written model is read back by another
reader with its property negated, which holds exactly when the obligation
is unsatisfiable, that is when the check passes. Discrete models are read
by the core's batch checker, or, when they have integers or reals, by the
SMT checker's IC3 (LTL by k-liveness) in discrete steps, as the check reads
them; timed ones by the timed-model driver, and the HRELTL models of hybrid
time by the HRELTL reader, which asks whether the written constraint is
satisfiable. Every verdict of the table is known by construction (see the
comments of the models), and the check and the written model must both
give it.

  run-obligation-readback.py TESK COREBATCH TIMEDSMV HRELTLSAT SMTCHECK
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

CHAIN = {"system_c_i": "NOT OK", "system_c_e_r.k": "OK"}
CLOCKED = {"system_c_i": "OK", "system_c_e_l.k": "OK", "system_d_i": "NOT OK",
           "system_d_e_l.k": "OK", "system_f_i": "OK", "system_f_e_l.k": "OK"}
SUB_DEFINES = {"system_same_i": "OK", "system_differ_i": "NOT OK"}
KEYWORD_TYPE = {"system_pass_i": "OK", "system_pass_e_s.k": "OK", "system_held_i": "NOT OK",
                "system_held_e_s.k": "OK"}

# (model under this directory, time domain, commands run before each
# command, base name given with -o or None, {obligation: verdict}); an
# obligation is named (component, contract, kind and subcontract) as its
# file is without -o; with -o the files are numbered in the order of the
# table's obligations.
CASES = [
    # The urgent stutter events of a timed asynchronous composition.
    ("timed/proof_obligations_async.kyv", "timed", [], None,
     {"system_bounded_i": "OK", "system_tight_i": "NOT OK"}),
    # Without fairness a pulse may stutter for ever; with it, "live" holds,
    # and the written obligation must carry the fairness the check assumes.
    ("refinement/async_pulse.kyv", "discrete", [], None,
     {"system_live_i": "NOT OK", "system_every_i": "NOT OK"}),
    ("refinement/async_pulse.kyv", "discrete", ["set tesk_async_fairness 1"], None,
     {"system_live_i": "OK", "system_every_i": "NOT OK"}),
    ("timed/event_pulse.kyv", "timed", ["set tesk_async_fairness 1"], None,
     {"system_live_i": "OK"}),
    # Implementation and environment obligations in every time domain, and
    # numbered after the -o base name.
    ("refinement/chain_weak.kyv", "discrete", [], None, CHAIN),
    ("refinement/chain_weak.kyv", "timed", [], None, CHAIN),
    ("refinement/chain_weak.kyv", "hybrid", [], None, CHAIN),
    ("refinement/chain_weak.kyv", "discrete", [], "po", CHAIN),
    ("refinement/chain_weak.kyv", "hybrid", [], "po", CHAIN),
    # A subcomponent type named with a keyword of the written language.
    ("refinement/keyword_type.kyv", "discrete", [], None, KEYWORD_TYPE),
    ("refinement/keyword_type.kyv", "timed", [], None, KEYWORD_TYPE),
    ("refinement/keyword_type.kyv", "hybrid", [], None, KEYWORD_TYPE),
    # Defines read by connections and a constraint; an iterative define.
    ("refinement/refinement_defines.kyv", "discrete", [], None,
     {"system_atleast_i": "OK", "system_atleast_e_m.k": "OK", "system_twice_i": "NOT OK",
      "system_twice_e_m.k": "OK", "Mid_k_i": "OK", "Mid_k_e_r.k": "OK", "Mid_exact_i": "OK",
      "Mid_exact_e_r.k": "OK", "Mid_strict_i": "NOT OK", "Mid_strict_e_r.k": "OK"}),
    ("define_iterative.kyv", "discrete", [], None, {"system_pass_i": "OK"}),
    # Integers in discrete steps: bounded operators count steps, and a
    # run exists where each step follows the last.
    ("refinement/obligation_integer_steps.kyv", "discrete", [], None,
     {"system_hit_i": "OK", "system_miss_i": "NOT OK", "system_span_i": "OK",
      "system_over_i": "NOT OK", "system_past_i": "OK", "system_pastmiss_i": "NOT OK",
      "system_seven_i": "NOT OK"}),
    ("define_iterative.kyv", "hybrid", [], None, {"system_pass_i": "OK"}),
    # Defines of a subcomponent and of a refinement, read at the instance
    # through the connections, in hybrid time.
    ("hybrid/obligation_sub_defines.kyv", "hybrid", [], None, SUB_DEFINES),
    ("hybrid/obligation_sub_defines.kyv", "hybrid", [], "po", SUB_DEFINES),
    # An array of events, whose elements the property names one by one;
    # r answers ea[0] and nothing answers ea[1].
    ("hybrid/event_array.kyv", "hybrid", [], None,
     {"system_held_i": "OK", "system_free_i": "NOT OK"}),
    # Exclusive ors of truth values, over a next value, a comparison of
    # integers and a derivative.
    ("hybrid/xor.kyv", "hybrid", [], None, {"system_c_i": "OK"}),
    ("hybrid/xor_int.kyv", "hybrid", [], None, {"system_c_i": "OK"}),
    ("hybrid/xor_der.kyv", "hybrid", [], None, {"system_c_i": "OK"}),
    # Shapes the HRELTL reader takes only rewritten: derivatives of sums,
    # of scaled values and of a constant (the operand of der is a name
    # there), an index of constant arithmetic, a case with arithmetic
    # values, and arrays of events read at a variable index, whose
    # elements are connected.
    ("hybrid/der_connection.kyv", "hybrid", [], None,
     {"system_sum_i": "OK", "system_tight_i": "NOT OK", "system_scaled_i": "OK",
      "system_still_i": "OK"}),
    ("hybrid/obligation_index_arith.kyv", "hybrid", [], None,
     {"system_first_i": "OK", "system_second_i": "NOT OK"}),
    ("hybrid/obligation_case_arith.kyv", "hybrid", [], None,
     {"system_above_i": "OK", "system_below_i": "NOT OK"}),
    ("hybrid/event_index_compare.kyv", "hybrid", [], None,
     {"system_cmp_i": "OK", "system_plain_i": "OK", "system_same_i": "OK",
      "system_loud_i": "NOT OK"}),
    # A sum under next (whose operand is a name there too), and events of
    # an array read at a variable index under a guard on integers.
    ("hybrid/obligation_next_sum.kyv", "hybrid", [], None, {"system_ahead_i": "OK"}),
    ("hybrid/obligation_event_guard.kyv", "hybrid", [], None,
     {"system_guarded_i": "OK", "system_unguarded_i": "NOT OK"}),
    # A subcomponent's array of events at a variable index, its elements
    # connected.
    ("hybrid/obligation_sub_event_index.kyv", "hybrid", [], None,
     {"system_any_i": "OK", "system_wrong_i": "NOT OK"}),
    # Defines kept in the written model, a chain of them among them, and
    # defines spelled out in the property: arithmetic values, event clocks,
    # and the events and derivatives whose meaning the reader gives where
    # they stand.
    ("hybrid/obligation_define_chain.kyv", "hybrid", [], None,
     {"system_holds_i": "OK", "system_fails_i": "NOT OK", "system_wide_i": "NOT OK"}),
    ("define_case_chain.kyv", "hybrid", [], None,
     {"system_holds_i": "OK", "system_fails_i": "NOT OK"}),
    ("hybrid/event_compare.kyv", "hybrid", [], None,
     {"system_named_i": "OK", "system_unequal_i": "OK", "system_defined_i": "OK",
      "system_pair_i": "OK", "system_mixed_i": "OK", "system_chosen_i": "OK",
      "system_picked_i": "OK", "system_loud_i": "NOT OK", "system_high_i": "NOT OK"}),
    ("hybrid/der_define.kyv", "hybrid", [], None,
     {"system_named_i": "OK", "system_twice_i": "OK", "system_indexed_i": "OK",
      "system_through_i": "OK", "system_held_i": "OK", "system_rated_i": "OK",
      "system_flagged_i": "OK", "system_tight_i": "NOT OK", "system_rush_i": "NOT OK"}),
    # A refinement's own variables, read by its connections and its
    # constraint: the written model declares them and holds their initial
    # values, transitions and invariants, the transitions in discrete steps
    # only.
    ("refinement/behaviour_vars.kyv", "hybrid", [], None,
     {"system_same_i": "OK", "system_same_e_m.exact": "OK", "system_same_e_t.exact": "OK",
      "Mid_exact_i": "OK", "Mid_exact_e_r.k": "OK", "Mid_above_i": "NOT OK",
      "Mid_above_e_r.k": "OK", "Top_exact_i": "OK", "Top_exact_e_m.exact": "OK"}),
    ("refinement/runtime_index_expanded.kyv", "hybrid", [], None,
     {"system_pick_i": "OK", "system_pick_e_r.k": "OK", "system_pick_e_q.k": "OK",
      "system_fixed_i": "NOT OK", "system_fixed_e_r.k": "OK"}),
    ("hybrid/obligation_behaviour.kyv", "hybrid", [], None,
     {"system_zero_i": "OK", "system_one_i": "NOT OK", "system_slow_i": "NOT OK"}),
    ("hybrid/obligation_behaviour_clock.kyv", "hybrid", [], None,
     {"system_zero_i": "OK", "system_late_i": "NOT OK"}),
    # Next values of a negation and of a constant, which hold in discrete
    # steps only, beside the negation of a next value, which holds while
    # time passes.
    ("hybrid/obligation_next_truth.kyv", "hybrid", [], None,
     {"system_frozen_i": "OK", "system_kept_i": "OK", "system_gone_i": "NOT OK"}),
    # Truth values only, where time passes as where a value is continuous.
    ("hybrid/obligation_no_time.kyv", "hybrid", [], None,
     {"system_still_i": "OK", "system_ticking_i": "OK", "system_moving_i": "NOT OK"}),
    # An array of continuous values lets time pass as a continuous value does.
    ("hybrid/obligation_continuous_array.kyv", "hybrid", [], None,
     {"system_frozen_i": "OK", "system_gone_i": "NOT OK"}),
    # Absolute values of signed words, one of another.
    ("word_abs.kyv", "hybrid", [], None, {"system_k_i": "OK", "system_bad_i": "NOT OK"}),
    # Defines holding event clocks, one through another, in timed time; the
    # verdicts are those of the twins whose defines are written out (with no
    # assumptions, the environment obligations hold and are not written).
    ("timed/interface_define_clock.kyv", "timed", [], None, CLOCKED),
    ("timed/interface_define_clock.kyv", "timed", [], "po", CLOCKED),
    ("timed/define_event_clock_refinement.kyv", "timed", [], None,
     {"system_c_i": "OK", "system_d_i": "NOT OK", "system_r_i": "OK"}),
    ("timed/define_event_clock_refinement.kyv", "hybrid", [], None,
     {"system_c_i": "OK", "system_d_i": "NOT OK", "system_r_i": "OK"}),
]

FLAGS = {"discrete": ["-tesk-discrete-time"], "timed": ["-tesk-timed"], "hybrid": []}


def run_tesk(tesk, work, domain, commands):
    script = os.path.join(work, "s.cmd")
    with open(script, "w") as f:
        f.write("\n".join(commands + ["quit"]) + "\n")
    r = subprocess.run([tesk] + FLAGS[domain] + ["-quiet", "-source", script], cwd=work,
                       stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
    return r.stdout + r.stderr


def check_verdicts(out):
    """Verdicts of the obligations, by component, contract and kind."""
    result = {}
    component = contract = None
    for line in out.splitlines():
        m = re.search(r"Checking refinement of component: (\S+)", line)
        if m:
            component = m.group(1)
        m = re.search(r'Checking "CONTRACT (\S+) REFINEDBY', line)
        if m:
            contract = m.group(1)
        m = re.search(r'correct implementation of "(\S+)"\.\.\. \[(.*)\]', line)
        if m:
            result["%s_%s_i" % (component, m.group(1))] = m.group(2)
        m = re.search(r'correct environment of "(\S+)"\.\.\. \[(.*)\]', line)
        if m:
            result["%s_%s_e_%s" % (component, contract, m.group(1))] = m.group(2)
    return result


def run_reader(command, work):
    r = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                       text=True, timeout=600)
    return r.stdout + r.stderr


def smv_verdict(out):
    # A long property is printed over several lines; IC3 names its kind.
    if re.search(r"^-- (LTL )?specification (.|\n)*? is true$", out, re.M):
        return "OK"
    if re.search(r"^-- (LTL )?specification (.|\n)*? is false$", out, re.M):
        return "NOT OK"
    return None


def readback_verdict(readers, work, domain, path):
    corebatch, timedsmv, hreltlsat, smtcheck = readers
    with open(path) as f:
        text = f.read()
    if domain == "hybrid":
        # The HRELTL reader takes the constraint without its ";".
        readable = os.path.join(work, "readable.hreltl")
        with open(readable, "w") as f:
            f.write(re.sub(r"(CONSTRAINT .*);\s*$", r"\1\n", text, flags=re.S))
        out = run_reader([hreltlsat, "-a", "ic3", "-q", readable], work)
        if re.search(r"^status 4$", out, re.M):
            return "OK"
        if re.search(r"^status 3$", out, re.M):
            return "NOT OK"
        return "unread: " + out[-400:]
    # The property is the paragraph after LTLSPEC; the shared definitions
    # the writer introduced follow it.
    at = text.index("LTLSPEC\n")
    end = text.index("\n\n", at)
    body = text[at + len("LTLSPEC\n"):end].strip().rstrip(";")
    negated_text = text[:at] + "LTLSPEC\n !(" + body + ");\n" + text[end:]
    negated = os.path.join(work, "negated.smv")
    with open(negated, "w") as f:
        f.write(negated_text)
    if domain == "timed":
        out = run_reader([timedsmv, "-a", "ic3", negated], work)
    else:
        out = run_reader([corebatch, "-dcx", negated], work)
        # Integers and reals: the model stays untimed, so that X is the next
        # step. Marked as a timed model in discrete time it would let whole
        # time units pass between steps, where X is false (G X p would have
        # no run), and no bounded operator would be read.
        if "infinite precision variables" in out:
            out = run_reader([smtcheck, "-a", "ic3", negated], work)
    return smv_verdict(out) or "unread: " + out[-400:]


def main():
    tesk = sys.argv[1]
    readers = sys.argv[2:6]
    failures = 0
    for model, domain, before, output, expected in CASES:
        work = tempfile.mkdtemp(prefix="readback.")
        try:
            name = os.path.basename(model)
            shutil.copy(os.path.join(HERE, model), work)
            checked = check_verdicts(
                run_tesk(tesk, work, domain,
                         ["set counter_examples 0", "set bmc_length 30"] + before +
                         ["tesk_check_refinement -i " + name]))
            command = "tesk_print_proof_obligations -i " + name
            if output is not None:
                command += " -o " + output
            out = run_tesk(tesk, work, domain, before + [command])
            ext = ".hreltl" if domain == "hybrid" else ".smv"
            base = name if output is None else output
            for n, (key, verdict) in enumerate(expected.items(), 1):
                what = "%s %s %s %s %s" % (model, domain, before, output, key)
                if checked.get(key) != verdict:
                    print("FAIL %s: the check says %s, expected %s" % (what, checked.get(key),
                                                                       verdict))
                    failures += 1
                stem = key if output is None else str(n)
                path = os.path.join(work, "%s_%s%s" % (base, stem, ext))
                if not os.path.exists(path):
                    print("FAIL %s: no file %s written\n%s" % (what, path, out))
                    failures += 1
                    continue
                got = readback_verdict(readers, work, domain, path)
                if got != verdict:
                    print("FAIL %s: the written obligation says %s, expected %s" % (what, got,
                                                                                    verdict))
                    failures += 1
            written = sorted(os.path.basename(p)[len(base) + 1:-len(ext)]
                             for p in glob.glob(os.path.join(work, base + "_*" + ext)))
            wanted = sorted(expected) if output is None else sorted(
                str(n) for n in range(1, len(expected) + 1))
            if written != wanted:
                print("FAIL %s %s %s: written %s, expected %s" % (model, domain, output, written,
                                                                  wanted))
                failures += 1
        finally:
            shutil.rmtree(work)
    print("%d cases, %d failures" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
