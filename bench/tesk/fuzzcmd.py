#!/usr/bin/python3
"""Random command sessions of tesk over the models of tests/regress/tesk.

Each session copies one area of tests/regress/tesk (its models, leaf
implementations, mapping, parameter and fault-extension files) into a scratch
directory and runs a random script of commands that share one model: a read,
checks of every kind with random options (engines, bounds, formats, output
files, components and contracts of the model, now and then a wrong value, a
missing file or an unknown option), tightening, fault trees, miters, traces,
property debugging, LTL on traces, instantiation and parametric checks,
resets, time domains and the `set` options the checks read. The script comes
from the standard input (so that a failing command does not end it) or, now
and then, through -source (the batch form, which stops at the first failure).

The models are those of tests/regress/tesk, the shipped examples and the
models of the trace and consistency tests. Sessions also run the shell's
own commands (aliases of the checks, echo into files, source of a written
script with its options, history, help, which, time) and set the options
of the engines below the checks (image partitioning, variable orders,
inlining, the CNF conversion, the tableaux).

Every session ends with a reset and a fixed tail (explicit option values,
the syntax and refinement checks of the model) whose output must equal the
same tail run in a fresh tesk: a difference is a state that an earlier
command left behind.

Now and then (--verdicts, the share of sessions) the model's refinement,
validation and consistency checks run in a fresh tesk with the reference
engine (BDDs, IC3 for infinite ports) and again with another engine or
under options of the engine: a property that is OK in one and NOT OK in
the other is a wrong answer (a bounded engine may leave it undecided).

A session is a finding when tesk reports a sanitizer error or a leak, an
internal error or an unreachable-code stop, ends with an exit status other
than 0 (255 when a failure ends the batch script), outlives the timeout,
reports success for a command whose output file it never wrote, writes an
XML result that is not well formed (a check that failed half-way leaves
its document unfinished on purpose), when the tail differs from the fresh
run, or when a command that failed on the session's model succeeds in a
fresh tesk given the same options (up to two such commands per session are
run again), or when a check of the session's model gives other verdicts
than in a fresh tesk given the same options (one check per session). Findings are kept (the script, tesk's output, the area, the
model and the problems) under the --keep directory, one directory per seed;
rerun one from a copy of its area with `tesk -quiet < session.cmd` (add
-tesk-discrete-time or -tesk-timed when the script starts with #discrete or
#timed, and run `tesk -quiet -source session.cmd` for a batch session).

Sessions of seeds between 100100 and 104650 (sanitizer build, about 3000)
and 150000 to 150200 (--models '^(param|instantiated)') found two stops,
both on options the checks read: under `set cone_of_influence 1` every hybrid check met a
null flat hierarchy (seed 102819), and under `set default_trace_plugin 4`
the fault tree's region search wrote XML into a silenced stream's null file
(seed 104281). The commands the sessions run also showed that
_tesk_generate_tighten_script wrote scripts naming no model, or another one,
after an earlier command had built the specification, and that
tesk_check_ltlspec_on_trace refused the bounded implementation
counterexamples. Known and left: tesk_check_consistency on an integer
assumption without a lasso outlives the timeout (hybrid/two_steps.kyv).
Seeds 230000 to 230389 found that a fault tree failing inside a
component's analysis left the stream indentation raised past a reset (seed
230306). Known and left: tesk_check_param_refinement on
hybrid/der_condition.kyv in hybrid time outlives the timeout (seeds 203718
and 203942): the discretisation scales every leaf of a predicate over
der() by the time step, so the port in the branch of ?: becomes a product
that KZeno's IC3 linearises without end (bounded model checking answers NOT
OK at once: the predicate's name is tied to it only in steps of positive
duration, as even always (der(x) > 0 | der(x) <= 0) fails).

Seeds 210000 to 212199 (sanitizer build, about 2,100 sessions, before the
verdict replay) found only that hang. The replay of a check's verdicts
found, in its first 40 sessions (seeds 229800 to 229839), a contract
check after a stored refinement result that printed the stored BOUND OK
beside the counterexample it had just found (seed 229811,
safety/trace_shift.kyv: -k 3, then -C c), and a BDD check after the unsat
cores of a validation property that could not make its variable groups
(seed 229813, validation/negated.kyv: the region search's sifting had
moved the root of the group tree off the top level). Seeds 213000 to
213549 and 214000 to 215499 (sanitizer build, both mended) and 225000 to
225799 and 226000 to 227499 (release build before the mends, mostly
without the engine comparison) found only that hang again.
Seeds 243800 to 244499 (sanitizer build, 1,400 sessions: all models with
the default share, then 243800 to 244099 over param, instantiated, safety,
hybrid and timed models with --verdicts 0.6, 244100 to 244499 over
refinement, validation, tighten, implementation and timed with 0.7 and
over safety, hybrid and param with 1.0) found only that hang again (seeds
243876, 244024 and 244125).

Seeds 324501 to 325000 (release build) and 325001 to 325500 (sanitizer
build): two findings. Seed 325084 (safety/two_contracts.kyv) is not a
fault: it replayed tesk_check_composite_impl -C copy after a refinement
check of the whole tree, which prints the stored result again with both
contracts' verdicts; the replay now leaves out that command after a stored
result, as it leaves out the other checks that print one. Seed 325411
(refinement/refinement_defines.kyv), mended: in hybrid time,
tesk_check_refinement -w and then tesk_debug_property stopped in the
embedding of the architecture built for Mid (Tesk2Hrc declare_formal_as_var
read the system's ports in Mid's table) while debugging the counterexample
of Mid.strict checked in the whole architecture; discrete time failed on an
undefined name there. The architecture now takes its ports from the
system, and the walk reads Mid's formulas in the instance m.
Seeds 325501 to 325800 (sanitizer build, --models
'^(hybrid|timed|refinement|safety)'): one finding, open. Seed 325574
(hybrid/event_define.kyv): in hybrid time tesk_check_refinement -a bdd
gives NOT OK for quiet, named and chosen, which hold (auto/KZeno says OK,
bmc BOUND OK, discrete-time bdd OK); its counterexample shows every event
false.

Seeds 325801 to 325950 (sanitizer build, --models
'^(hybrid|timed|param)|async', --verdicts 0.6), then with --continuous and
--recheck seeds 325951 to 326400 (the same models, --continuous 0.7) and
326401 to 327000 (all models, --continuous 0.5, --verdicts 0.5), then seeds
325801 to 326100 with --refinement-flags (models '^(hybrid|timed|refinement|param)|async',
--verdicts 1.0, --continuous 0.7), all with the recheck of the reference
engine's counterexamples only: no finding. The recheck of both engines'
counterexamples and of the witnesses, run over every model of the hybrid
and timed areas (bmc and ic3) and of the validation area (bdd and bmc),
found none either. A leaf contract such as
always (next(o) = i) refines anything in hybrid time, where a next state
makes the predicate one of a discrete step and time must pass
(param_built_async.kyv): that is the hybrid reading, not a fault.

Seeds 329001 to 329460 (--recheck --refinement-flags, verdicts compared in
a third of the first 60 sessions and half of the rest): 0 findings in 460
sessions. From 329461 on, seed 329461 outlives the timeout: the
consistency check of hybrid/two_steps.kyv in discrete time (still running
after 400 s) asks for a run of "x = 0 and always next(x) = x + 1" over an
integer port, whose only run never repeats a state: no lasso witnesses
it, and it is consistent, so there is no proof of inconsistency either.
Not chased as a speed matter; no wrong answer was printed.

Seeds 330201 to 330600 (sanitizer build, --recheck) and again 330201 to
330500 (--recheck --continuous 0.5 --verdicts 0.6 --refinement-flags): 0
findings in 700 sessions.

Seeds 330601 to 331200 (release build), twice: --recheck for 330601 to
330900 and --recheck --continuous 0.5 --verdicts 0.6 --refinement-flags
for 330901 to 331200, then the other way round: 1,200 sessions, three
findings. A timed next reached the LTL tableau of the parametric check
in discrete time and stopped tesk on an unreachable-code exit (seed
330646): the partial compilation the parametric check reads did not mark
timed operators and intervals. A real constant over Boolean ports in
discrete time took the BDD engine and SAT bounded model checking, both
stopping with an internal error (seed 331130, the fresh tail's bmc
check). Seed 330682 was the harness's: under tesk_make_warnings_errors the
ignored -i of a model already read fails the command, which a fresh tesk
(reading the model) runs; such failures are no longer replayed. With both
mended, a third pass (--recheck --continuous 0.5 --verdicts 0.6
--refinement-flags on all 600): 0 findings.

Seeds 331701 to 332200 (release build), twice: --recheck for 331701 to
331950 and --recheck --continuous 0.5 --verdicts 0.6 --refinement-flags
for 331951 to 332200, then the other way round; then 331701 to 331800
with the sanitizer build (--recheck): 0 findings in 1,100 sessions.

Sessions before the models, shell commands, engine options and verdicts
were added (seeds below 210000) are reproduced by the revision before that
change.

Seeds 332201 to 332700 (release build), twice: --recheck and --recheck
--continuous 0.5 --verdicts 0.6 --refinement-flags by turns of ten
sessions, then the other way round; and once more by the sanitizer build
with --recheck: 0 findings in 1,500 sessions.

Seeds 332701 to 333200 (release build), twice: --recheck and --recheck
--continuous 0.5 --verdicts 0.6 --refinement-flags by turns of ten
sessions, then the other way round; and once more by
the sanitizer build with --recheck, on the revision that switches BDD
reordering on in hybrid time: 0 findings in 1,500 sessions.

Seeds 333201 to 333700 (release build), twice: --recheck and --recheck
--continuous 0.5 --verdicts 0.6 --refinement-flags by turns of ten
sessions, then the other way round; and once more by the sanitizer build
with --recheck: 0 findings in 1,500 sessions.

Seeds 333701 to 334200 (release build), twice: --recheck and --recheck
--continuous 0.5 --verdicts 0.6 --refinement-flags by turns of ten
sessions, then the other way round; and 333701 to 333800 once more by the
sanitizer build with --recheck: 1 finding in 1,100 sessions. Session
334002 (first pass) outlived the timeout in tesk_check_param_refinement
on nested_max_refinement.kyv: the parametric check's search of the
connections for indexes that name a parameter followed every path
through the operands that forty nested max and min repeat. Mended there,
a parameter added to the model met the same in the symbol search, the
substitution and the region's search for past operators; all four now
meet each shared node once (nested_max_param). Most of the second pass
had that revision.

Seeds 334201 to 334400 (release build), twice: --recheck and --recheck
--continuous 0.5 --verdicts 0.6 --refinement-flags by turns of ten
sessions, then the other way round: 1 finding in 400 sessions. Session
334280 (second pass) ended tesk in tesk_check_refinement -a bdd on
refinement/mod_remainder.kyv in hybrid time: the BDD engine's predicate
abstraction met the integer remainder in the SMT encoder of the
discretized module's own environment, where no recovery point waited, and
the refusal exited the program (status 1) instead of failing the check. It
now fails the check and the session goes on
(tests/regress/tesk/hybrid/bdd_mod_refused).

Seeds 334401 to 334900 (release build), twice: --recheck and --recheck
--continuous 0.5 --verdicts 0.6 --refinement-flags by turns of ten
sessions, then the other way round; and 334401 to 334500 once more by the
sanitizer build with --recheck: 1 finding in 1,100 sessions. Session
334827 (second pass) outlived the timeout in
tesk_tighten_contract_refinement on nested_max_refinement.kyv: the walks
that expand the defines into an obligation, rename its variables to fresh
copies and strip the instance prefixes followed every path through the
operands that forty nested max and min repeat. They now meet each shared
node once (tests/regress/tesk/tighten/nested_shared).

Seeds 334901 to 335400 (release build), twice: --recheck and --recheck
--continuous 0.5 --verdicts 0.6 --refinement-flags by turns of ten
sessions, then the other way round; and 334901 to 335000 once more by the
sanitizer build with --recheck: 3 findings in 1,100 sessions. Session
335207 (both passes, tighten/event_index.kyv) outlived the timeout in
tesk_print_system_implementation, which printed the model an earlier
command had built (nested_shared.kyv) in hybrid time: the zemo writer's
rewriting of pi followed every path through the operands that forty
nested max and min repeat. It now rewrites each shared node once
(tests/regress/tesk/nested_max_pi); from about the middle of the second
pass the runs had that revision, and the session passes. Session 335348
(first pass, safety/wide_redundant.kyv) outlived the timeout in
tesk_tighten_contract_refinement -s -C c in discrete time (without -s as
well): the region search over the two selectors of each of the 21
redundant relays enumerates the bad region cube by cube, and its prime
cubes are one per choice of a dropped assumption or guarantee for every
relay (2^n for n relays; 8 relays 2 s, 10 relays 39 s, 12 past 120 s).
Open.

Seeds 335401 to 335900 (release build), three times: --recheck and
--recheck --continuous 0.5 --verdicts 0.6 --refinement-flags by turns of
ten sessions, then the other way round, then all with the second; 335401
to 335500 twice more by the sanitizer build with --recheck; and once more
with --models 'nested_max|nested_shared|miter_nested' by the turns of
the first pass: 19 findings in 2,200 sessions, 17 of them time-outs.
Session 335693 (first pass, tighten/nested_shared.kyv) outlived the
timeout in _tesk_generate_miter: the renaming to the "_REF" copies
followed every path through the operands that forty nested max and min
repeat; the modular abstraction's reading of the removed inputs as TRUE
did the same.
Both now meet each shared node once (tests/regress/tesk/safety/
miter_nested); from the second pass on the runs had that revision. The
sessions over the nested models found the same in
tesk_print_proof_obligations in hybrid time (eight sessions, among them
335411 and 335734: the rewriting into the HRELTL reader's syntax),
tesk_check_param_refinement (335513: the removal of bounded quantifiers)
and tesk_check_validation_prop -w (335756: putting a property under the
system instance and testing whether it is flat); mended
(tests/regress/tesk/nested_max_obligations, nested_max_whole), the
sessions pass. Open: sessions 335683 and 335816 (#timed,
nested_max_contract.kyv) outlive the timeout in tesk_check_refinement,
in the timed model's search for diverging variables; session 335678
outlives it in the parametric check of an instantiated architecture of
the same model; sessions 335493 and 335497 (nested_max_pi.kyv) stop on
an internal error, "ic3_smt: There was a failure in computing
counterexample", in tesk_check_consistency -j in discrete time, which
one max(a, pi) in a connection shows (in hybrid time the same check does
not end, nor does tesk_check_refinement with -a ic3 on a connection
a + pi in either domain, where bounded model checking answers that the
solver replied UNKNOWN).

Seeds 335901 to 336200 (release build): --recheck and --recheck
--continuous 0.5 --verdicts 0.6 --refinement-flags by turns of ten
sessions, then the other way round, then all with the second, then all
with --recheck --verdicts 1.0 --continuous 0.7 --refinement-flags; on the
sanitizer build every tenth session of the first pass, every fifth with
--recheck over --models '^(hybrid|timed|param|safety)|async', and every
fifth from 335902 with the first two settings alternately: 3 findings
in 1,320 sessions, all of one session (the others under 16 s, no sanitizer
report). Session 335950 (define_case_chain.kyv, hybrid time) outlives
the timeout in tesk_print_proof_obligations, which alone shows it: a
hybrid obligation is written for the HRELTL reader with every define
expanded, and the chain of forty defines, each reaching the one before
twice, is a tree of 2^40 leaves. Memoising the exclusive-or rewriting
that spins first only moves the time to the printer (195 MB written in
15 s); at 12, 14, 16 and 18 defines the first file is 0.24, 0.95, 3.8 and
15 MB. Discrete and timed time write the defines as defines (6 KB) at
once. Mended: the hybrid obligation keeps as defines those whose bodies
the reader takes, written as cases (two files of 4.6 KB at once); the
session, rerun with --recheck --continuous 0.5 --verdicts 0.6
--refinement-flags, is no longer a finding. Seeds 340001 to 340060
(--models '^(hybrid|define)') and 340061 to 340300 (--models
'^(hybrid|define|refinement)'), sanitizer build, --recheck --continuous
0.7 --verdicts 0.6 --refinement-flags: 0 findings in 300 sessions.

Seeds 336201 to 336300 (release build), three times: --recheck and
--recheck --continuous 0.5 --verdicts 0.6 --refinement-flags by turns of
five sessions; then all with --recheck --verdicts 1.0 --continuous 0.7
--refinement-flags; then all with --recheck --verdicts 0.6 --continuous
0.5 --refinement-flags over --models '^(hybrid|timed|param|safety)|async':
0 findings in 300 sessions (the slowest five, from 336221, 65 s).

Seeds 336301 to 336600 (release build), four times: --recheck and
--recheck --continuous 0.5 --verdicts 0.6 --refinement-flags by turns of
five sessions, then the other way round; then all with --recheck
--verdicts 1.0 --continuous 0.7 --refinement-flags; then all with
--recheck --verdicts 0.6 --continuous 0.5 --refinement-flags over
--models '^(hybrid|timed|param|safety)|async'; and every fourth block of
five sessions from 336301 on the sanitizer build by the first pass: 0
findings in 1,200 sessions on the release build and 75 on the sanitizer
build (the slowest five 11 s), no sanitizer report.

Seeds 340301 to 340600 (release build). A first pass by turns of ten
sessions (--recheck, then --recheck --continuous 0.5 --verdicts 0.6
--refinement-flags), partly on an intermediate build and then discarded,
found session 340423 (safety/miter_abs_values.kyv, discrete time): in the
fresh tesk of the verdict replay, tesk_check_refinement -a bdd stopped on
an internal error, "bdd_enc_eval_recur: type = 191", at the guarantee of
shifts, whose ((X n) ? 1 : 0) + k = 2 reads X in the condition of a choice
inside a sum; every engine stopped on such a choice, the option
check_invar_strategy of the replay or not. Mended
(tests/regress/tesk/refinement/choice_temporal), the session passes. Then
twice: the turns the other way round; then, with the mend of the written
hybrid obligations' next values, all with --recheck --verdicts 0.6
--continuous 0.7 --refinement-flags over --models
'^(hybrid|define|refinement|timed|param)'; and the blocks from 340381,
340481 and 340581 on the sanitizer build by the second pass's turn: 0
findings in 600 sessions on the release build and 30 on the sanitizer build
(the slowest block of ten 67 s), no sanitizer report.

Seeds 340601 to 340900 (release build), five times: --recheck and --recheck
--continuous 0.5 --verdicts 0.6 --refinement-flags by turns of ten sessions,
then the other way round; then --recheck --continuous 0.7 --verdicts 1.0
--refinement-flags over --models
'^(hybrid|timed|param|refinement|define|nested)', and --recheck --verdicts
0.7 --refinement-flags over --models
'^(safety|tighten|validation|implementation|instantiated|offset|trace|split|lines|word|int)';
then, with the first mend below, --recheck --continuous 0.8 --verdicts 0.6
--refinement-flags over --models
'^(timed|nested|hybrid/nested|tighten/nested|safety/miter_nested)'; and the
blocks from 340601, 340701 and 340801 on the sanitizer build with --recheck:
4 findings in 1,500 sessions on the release build, none in 30 on the
sanitizer build, no sanitizer report. Sessions 340760 and 340861 (third
pass, timed/nested_max_kzeno.kyv) outlived the timeout in
tesk_print_system_implementation in timed time: the timed writer's search
for the defines that hold an event clock, and their replacement by their
bodies in the properties, followed every path through the operands that
forty nested max and min repeat. It now expands each shared node once
(tests/regress/tesk/timed/nested_max_print); both sessions pass. Session
340676 (fifth pass, nested_max_whole.kyv, #timed) outlived it in
tesk_print_proof_obligations, in discrete time as well: the flat writer's
naming of common subexpressions rebuilt every node once per path through
those operands (twenty-four deep 0.9 s, thirty-two past a minute). It now
rebuilds once each node whose rewriting uses no such name
(tests/regress/tesk/nested_max_flat_obligations); the session passes.
Session 340749 (first pass, tighten/type_error.kyv, discrete time) is not a
fault: after set disable_syntactic_checks 1 the parametric, refinement and
fault-tree checks of that model, whose connection gives an enumerated output
a real constant, reached the encoder, which stops on the ill-typed
expression with an internal error and fails the check; the option's help
warns that the model must then be correct.

Seeds 340901 to 341200 and 336601 to 337000 (release build), twice:
--recheck and --recheck --continuous 0.5 --verdicts 0.6 --refinement-flags
by turns of ten sessions; then --recheck --continuous 0.7 --verdicts 1.0
--refinement-flags over --models '^(hybrid|timed|param|refinement|define|nested)'
and --recheck --verdicts 0.7 --refinement-flags over --models
'^(safety|tighten|validation|implementation|instantiated|offset|trace|split|lines|word|int)'
by turns of ten; and the blocks of ten from 340901, 341001, 341101, 336601,
336701, 336801 and 336901 on the sanitizer build with --recheck: 2 findings
in 1,400 sessions on the release build, none in 70 on the sanitizer build,
no sanitizer report. Session 336929 (first pass,
refinement/choice_temporal_next_define.kyv, timed time) stopped in
tesk_check_refinement with an internal error ("Temporal ops not supported
by quendle"): the timed counterexample's translation evaluates every define
at every step, and ahead := (X y) ? 1 : 0 took its X to the timed
evaluator's encoder. A temporal formula now has no value in one step: the
define is left out of the trace
(tests/regress/tesk/refinement/choice_temporal_next_define_timed); the
session passes, and the second pass had that revision. Session 336711
(first pass, pi_connection_plus.kyv, discrete time) is not mended: after
tesk_tighten_contract_refinement -C k (whose SMT bounded search met pi),
reset, the tail's tesk_check_refinement -a bmc -k 3 says NOT OK with a
counterexample (a = 2.0, l.o = 0.0) that does not meet l.o = a + pi, where
a fresh tesk stops that check with "The SMT Solver replied UNKNOWN"; any
earlier bounded check over pi in the session does the same (the check run
twice, reset between).

With --history (the share of sessions), every check of a session read
from the standard input that gives verdicts on its model (refinement, consistency, validation,
implementation, composite, receptiveness, tightening, parametric and fault
tree checks, with the engines and options the session drew) runs again in
a fresh tesk given the session's options, the model read by the check
itself: once, at once a second time, and after a reset and the options
again. Their verdict and refusal lines (traces left out, each property's
verdict taken beside its name across the trace between them) must agree
with each other and with the session's own (while the session read no
other model and stored no result the check shows again). A stored result
of tesk_check_refinement -s lists every property, so only the summaries
are compared there, and the progress lines of the validation cores only
for the tightening, which computes them each time. Run on a tesk whose
transcendental check took its trail in the order of a hash table's
addresses, the mode finds that fault: on pi_connection_plus.kyv,
tesk_check_refinement -a bmc -k 3 says UNKNOWN in a fresh tesk and NOT OK
run again and after a reset. Seeds 388441 to 388940 (release build), with
--history 1.0, three times: --recheck --continuous 0.5 over all models;
--recheck --verdicts 0.6 --continuous 0.7 --refinement-flags over
--models '^(hybrid|timed|param|safety|instantiated|split)'; and, with the
last of the harness's own differences taken out (the progress lines of
IC3's bounds, the renamed output files, the error stream's unended text
before a verdict), --recheck --continuous 0.5 --verdicts 0.6
--refinement-flags over all models. Seeds 337001 to 338000 three times,
like those, the second over
'^(hybrid|timed|param|safety|instantiated|split|int|refinement)'. Seeds
388441 to 388490 and 337001 to 337100 on the sanitizer build (--history
1.0 --recheck --continuous 0.5): no sanitizer report. One finding of the
history in 4,650 sessions, mended; the third pass over 337001 to 338000
had the mend and found only the part left open below.
Session 337978 (split_contract_array.kyv, hybrid time): a second
tesk_check_param_refinement reprinted the stored result without the
environment verdict of r[j].c, the element refining the contract array
hop[j]: the check renames the array's index and stored the verdict under
the fresh name, which the model read again for the reprint does not
have. The verdicts are now stored under the index as written
(tests/regress/tesk/param_contract_array_again). Not mended: in that
session, tesk_check_param_refinement after tesk_check_consistency checks
hop[0], hop[1] and hop, where a fresh tesk checks hop only: the parametric
check takes the built specification when one is there, and the built one
holds the array's elements as contracts of their own (the verdicts agree).
Session 337379 (second pass, timed/nested_max_kzeno.kyv, discrete time)
outlived the timeout in tesk_tighten_contract_refinement -C k -g s, as it
does in a fresh tesk (past 60 s): a matter of speed, not of the session.
Seeds 341201 to 341400 over all models and 341401 to 341600 over
--models '^(nested|lines|define|array|fun|pow|pi|user|type|word|trace|unreached|cos|sync|point|size|validation|implementation|tighten|offset|lin|composite|fault)'
(the models the runs above drew least), release build, --history 1.0
--recheck --continuous 0.5 --verdicts 0.6 --refinement-flags: 3 findings
of the history in 400 sessions. Session 341406 (unreached_cycle.kyv):
after tesk_check_syntax -Q, a check named the cycle among unused
components at line 1 where a fresh tesk names line 22: the model read
without its instantiation check is normalised, and the shared form of a
subcomponent declaration carried the line of whoever made it first. The
normalisation now keeps the declaration's line, as it does for
connections (tests/regress/tesk/unreached_cycle_unchecked); the sessions
from about 341420 on ran with the mend. Not mended: session 341259
(consistency/two_refined.kyv, timed time): after a refinement check whose
k1 fails, tesk_check_refinement -C k2 -s shows the stored k2 only, as
correct, under "Summary: some checks failed." where a fresh tesk says
"Summary: everything is OK."; session 341574
(implementation/starve_async.kyv): with tesk_discrete_time and
tesk_timed both set after the model is read, the checks on the read model
run, where a fresh tesk (or the session after a reset) refuses each with
"both options -tesk-discrete-time and -tesk-timed-domain are enabled".
Session 341492 (nested_max_contract.kyv, hybrid time) outlived the 150 s
timeout; not looked into.
Those three are mended: a contract's refinement check after a stored
result now sums up its own verdicts (tests/regress/tesk/refinement/
contract_after_failed_tree), the two time options set together refuse the
built model and its results as they refuse a read (tests/regress/tesk/
timed/time_options_clash), and 341492 was _tesk_print_info, whose search
for event clocks followed every path through the forty nested max and min
(tests/regress/tesk/nested_max_info; the session now takes 7 s).
Seeds 389781 to 390180 and the never-reached 338001 to 339000 (release
build, --history 1.0 --recheck --continuous 0.5 --verdicts 0.6
--refinement-flags; 389981 to 390180, 338251 to 338500 and 338751 to
339000 over the --models of the least drawn above, the rest over all
models): 3 findings in 1,400 sessions, all time-outs, none of the
history. Session 338346 (nested_max.kyv): tesk_write_anonymized_models
never ended, the walk that keeps the part names of property references
following every path through the nested max and min of the entailment
and the possibility; it now maps each shared node once
(tests/regress/tesk/nested_max_anonymized). Session 338146
(nested_max_param.kyv, timed time): at verbose_level 2
tesk_check_param_refinement never ended, printing in the log the
requirements of each assignment's obligation, whose simplification had
made every choice a case block; the obligation takes the choices back to
the calls, as the tightening's reports do (run-param-logs.py). Open:
session 338399 (pow_exponent_limit.kyv) outlives the timeout in
tesk_check_consistency over always (b = pow(a, 4096)) on reals, in every
time domain (discrete time past 300 s; the refinement check 0.07 s): the
SMT IC3 engine's linearisation grows with the exponent (2: 0.10 s, 16:
0.31 s, 64: 1.45 s, 256: 9.8 s, 1024 past 30 s), a cost, not a loop.
The same seeds again with the mends and the weighting swapped (389781 to
389980, 338001 to 338250 and 338501 to 338750 over the least drawn):
2 findings in 1,400 sessions. Session 338627 (pow_exponent_limit.kyv,
discrete time) outlived the timeout in tesk_check_composite_impl -m
leaves.map -s out1.smv, whose leaf check meets the same power. Open:
session 338718 (unreached_nested.kyv, hybrid time), one of the history.
tesk_check_param_refinement -i unreached_nested.kyv in a fresh tesk (in
discrete time too) refuses with "port s0.inp should have a direction" at
line 22 and "the verification cannot be performed until the warnings are
resolved", where after a command that built the model it checks both
obligations OK, as tesk_check_refinement does. Line 22 is a connection
of Pair, a component that no instance of the system reaches; any such
component with a subcomponent does it (Pair with SUB s0 : Relay and its
two connections). In the model the parametric check reads, the
connection check finds no direction for the port of such a subcomponent,
and the prerequisites of the hierarchy build make that warning an error;
the full compilation only warns that the component is outside the tree.
The parametric check's preparation now declares the subcomponent symbols
of the types outside the tree as the full compilation does, refusing a
cycle among them first (tests/regress/tesk/unreached_param_check).

Seeds 390631 to 390830 and the never-reached 339001 to 340000 (release
build, --history 1.0 --recheck --continuous 0.5 --verdicts 0.6
--refinement-flags, by blocks of 25 in turn over all models and over the
--models of the least drawn above), twice, the second time with the
weighting swapped; then 390631 to 390705 and 339001 to 339250 with
--history 1.0 --recheck --continuous 0.7 --verdicts 1.0 --refinement-flags
over --models '^(hybrid|timed|param|refinement|define|nested)'; and the
blocks of ten from 390631, 390731, 339001, 339201, 339401, 339601 and
339801 on the sanitizer build (--history 1.0 --recheck --continuous 0.5):
9 findings in 2,725 sessions on the release build, none in 70 on the
sanitizer build, no sanitizer report. From early in the second pass the
build had the mend below. Session 339988 (first pass,
validation/bmc_shared_bits.kyv, hybrid time) outlived the timeout in
tesk_debug_property after the validation check, in discrete time as
well: judging the assertion on the counterexample pushed each step's time
onto the bit graph of the signed remainder and quotient, following every
path through its shared nodes. It now rewrites each node once for each
time (tests/regress/tesk/validation/bmc_shared_bits_debug); the session
passes. Open: session 339316 (first pass, word_product_chains.kyv, hybrid
time) outlived it in tesk_check_validation_prop, whose default hybrid
engine takes 152 s on the entailment masked where bounded model checking
says NOT OK at once; session 339201 (third pass, param_wrapped_define.kyv,
discrete time), of the history: tesk_check_param_refinement refuses the
define's integer overflow in a fresh tesk and, run again at once without
a reset, checks the model the failed command left (NOT OK with the regions
FALSE and TRUE); session 339352 (second pass, param_async_array.kyv), of
the history: the parametric check run again prints its regions with the
disjuncts in another order ("(n = 3 | n = 2)" for "(n = 2 | n = 3)");
session 390721 (second pass, type_errors.kyv, hybrid time):
tesk_check_param_refinement -a bmc goes on past the model's type errors to
an internal error of the negation normal form ("unexpected TOKEN 207")
before it fails. Session 339270 (first pass, define_iterative.kyv, timed
time) is the difference left open at 337978: after a tightening built the
specification, the parametric check names the array's elements s[0].pass
and s[1].pass where a fresh tesk names s[i].pass (the verdicts agree).
Session 339619 (both passes, tighten/nested_shared.kyv, discrete time) is
not a fault: after unset enable_sexp2bdd_caching the BDD evaluation has no
cache and follows every path through the forty nested max and min
(tesk_check_refinement -s 0.1 s with the cache, past 60 s without), which
is what the option asks. Session 339912 (second pass,
pow_exponent_limit.kyv) is the time-out of 338399 again.

Seeds 341801 to 341900 and 391081 to 391130 (release build, --history
1.0 --recheck --continuous 0.5 --verdicts 0.6 --refinement-flags over all
models); then 341801 to 341900 again with --continuous 0.7 --verdicts 1.0
over --models '^(hybrid|timed|param|refinement|define|nested)' and 391081
to 391130 again with --verdicts 1.0 over --models
'^(param|hybrid/param|timed/param|split|unreached)'; then 341801 to 341820
on the sanitizer build (--history 1.0 --recheck --continuous 0.5): 0
findings in 300 sessions on the release build and 20 on the sanitizer
build, no sanitizer report. They ran with the mends of sessions 339201 and
339352 above. A value refused in a define's body unwound past the erase of
the define's in-progress mark, so the next check took the define as under
way and checked it unresolved (tests/regress/tesk/param_wrapped_again);
the mark is now scoped. The refuted region was the disjunction of what
each counterexample refuted, in the order the engine found them, and the
engine found them in another order from the third run of the check in a
session on (each run takes new fresh index names, __index_8 then
__index_17 ...); it is now made of the refuted values in collection order (tests/regress/tesk/param_region_order). Session 339352
passes; 339201 now draws another model, the corpus having grown.

Seeds 341601 to 341800 (release build), twice: --history 1.0 --recheck
--continuous 0.5 --verdicts 0.6 --refinement-flags over all models, then
--history 1.0 --recheck --continuous 0.7 --verdicts 1.0 --refinement-flags
over --models '^(hybrid|timed|param|refinement|define|nested)'; and the
blocks of ten from 341601 and 341701 on the sanitizer build (--history 1.0
--recheck --continuous 0.5) and from 341651 and 341751 (the same with
--verdicts 0.6 --refinement-flags): 0 findings in 400 sessions on the
release build and 40 on the sanitizer build, no sanitizer report.

Seeds 341901 to 342100 (release build), twice, in blocks of ten: --history
1.0 --recheck --continuous 0.5 --verdicts 0.6 --refinement-flags over all
models, then --history 1.0 --recheck --continuous 0.7 --verdicts 1.0
--refinement-flags over --models '^(hybrid|timed|param|refinement|define|nested)':
0 findings in 400 sessions on the release build (the slowest block 71 s).

Seeds 342101 to 342200 (release build), three times, in blocks of ten:
--history 1.0 --recheck --continuous 0.5 --verdicts 0.6 --refinement-flags
over all models; --history 1.0 --recheck --continuous 0.7 --verdicts 1.0
--refinement-flags over --models
'^(hybrid|timed|param|refinement|define|nested)'; and --history 1.0
--recheck --continuous 0.5 --verdicts 1.0 --refinement-flags over --models
'^(count|int|param|split|unreached)'; then the blocks from 342101 and
342151 on the sanitizer build (--history 1.0 --recheck --continuous 0.5):
2 findings in 300 sessions on the release build and none in 20 on the
sanitizer build, no sanitizer report. Both are of the history and leave
the verdicts alike. Session 342125 (second pass, hybrid/elapse_interval.kyv,
hybrid time): after "set default_trace_plugin 9", which the main
environment takes (it has eleven plugins), tesk_check_refinement -w prints
"Error: Plugin 9 is not currently available" three times per obligation
in a fresh tesk and not when the stored result is shown again, which
prints no trace: the discretized environment of the untiming translation
copies the options, whose trigger sets the plugin on a trace manager of
the eight core plugins. Session 342192 (third pass, param_cells.kyv,
discrete time): after tesk_get_required_arch_params the parametric check
lists s[0].c to s[3].c where a fresh tesk lists s[i].c, the kind of
339270. Both open.

Seeds 342201 to 342400 (release build), three times, in blocks of ten:
--history 1.0 --recheck --continuous 0.5 --verdicts 0.6 --refinement-flags
over all models; --history 1.0 --recheck --continuous 0.7 --verdicts 1.0
--refinement-flags over --models
'^(hybrid|timed|param|refinement|define|nested)'; and --history 1.0
--recheck --continuous 0.5 --verdicts 1.0 --refinement-flags over --models
'^(count|int|param|split|unreached)'; and the block from 342301 on the
sanitizer build (the first flags): 0 findings in 600 sessions on the
release build and 10 on the sanitizer build, no sanitizer report (the
slowest block 177 s).

Not part of the test suite:

    bench/tesk/fuzzcmd.py TESK SEED COUNT [JOBS] [--keep DIR] [--timeout S] [--models REGEX]
                          [--verdicts SHARE] [--continuous SHARE] [--recheck]
                          [--refinement-flags] [--history SHARE]

TESK is preferably the sanitizer build (build/test/tesk); sessions SEED to
SEED+COUNT-1 run, JOBS at a time (default 1). The exit status is 1 when a
session is a finding. --continuous runs that share of the sessions in hybrid
time from their first command, and in timed time most of those over the
timed models and some others; their verdicts are compared in the same
domain. --recheck checks, on its trace, each counterexample that the
compared engines give for a proof obligation or an entailment (it must not
satisfy the property) and each witness of a consistency or possibility (it
must). --refinement-flags compares the refinement verdicts under -w, -j, -O
and their combinations too. --history runs that share of the sessions'
checks again on their own (above).
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import xml.dom.minidom

HERE = os.path.dirname(os.path.abspath(__file__))
REGRESS = os.path.normpath(os.path.join(HERE, "..", "..", "tests", "regress", "tesk"))
# Models beside the tesk tests: the shipped examples and the models of the
# trace and consistency tests.
EXTRA_ROOTS = [os.path.normpath(os.path.join(HERE, "..", "..", d))
               for d in ("examples", "tests/regress/traces", "tests/regress/consistency")]

ENGINES = ["auto", "bdd", "bmc", "ic3", "smt", "kzeno", "brox", "sat"]
FORMATS = ["text", "xml", "xml_no_text", "html"]
BAD_INTS = ["-1", "0", "abc", "99999999999", "2147483648", "1e3", ""]
SET_OPTIONS = {
    "tesk_discrete_time": ["0", "1", "2", "yes"],
    "tesk_timed": ["0", "1"],
    "tesk_async_fairness": ["0", "1"],
    "tesk_make_warnings_errors": ["0", "1"],
    "tesk_type_checking_keep_going": ["0", "1"],
    "tesk_old_smv_format": ["0", "1"],
    "bmc_length": ["0", "1", "3", "10", "-2", "x"],
    "bmc_loopback": ["*", "0", "X", "-1", "50"],
    "counter_examples": ["0", "1"],
    "sat_solver": ["CdclSat", "nosuch"],
    "cone_of_influence": ["0", "1"],
    "dynamic_reorder": ["0", "1"],
    "forward_search": ["0", "1"],
    "on_failure_script_quits": ["0"],
    "shown_states": ["0", "1", "25", "-3"],
    "traces_show_defines": ["0", "1"],
    "verbose_level": ["0", "1", "2"],
    "keep_single_value_vars": ["0", "1"],
    "abstraction.engine": ["brox", "bdd", "nosuch"],
    "qe.engine": ["hybrid", "structural", "brox", "nosuch"],
    "check_invar_strategy": ["forward", "backward", "forward-backward"],
    "default_trace_plugin": ["0", "1", "4", "9"],
    # Options of the engines below the checks: none may change a verdict.
    "rbc_inlining": ["0", "1"],
    "rbc_rbc2cnf_algorithm": ["tseitin", "sheridan", "nosuch"],
    "sexp_inlining": ["0", "1"],
    "daggifier_enabled": ["0", "1"],
    "bmc_optimized_tableau": ["0", "1"],
    "bmc_force_pltl_tableau": ["0", "1"],
    "bmc_sbmc_gf_fg_opt": ["0", "1"],
    "bmc_inc_invar_alg": ["dual", "zigzag", "nosuch"],
    "bmc_invar_alg": ["classic", "een-sorensson"],
    "partition_method": ["Monolithic", "Iwls95CP", "Threshold", "nosuch"],
    "image_cluster_size": ["1", "1000", "-1"],
    "conj_part_threshold": ["1", "1000"],
    "iwls95preorder": ["0", "1"],
    "affinity": ["0", "1"],
    "vars_order_type": ["topological", "inputs_after", "inputs_before_bi", "nosuch"],
    "bdd_static_order_heuristics": ["none", "basic"],
    "reorder_method": ["sift", "random", "window2", "nosuch"],
    "enable_sexp2bdd_caching": ["0", "1"],
    "oreg_justice_emptiness_bdd_algorithm": ["EL_fwd", "EL_bwd"],
    "ltl_tableau_forward_search": ["0", "1"],
    "use_coi_size_sorting": ["0", "1"],
    "check_invar_bddbmc_heuristic": ["size", "steps"],
    "check_invar_forward_backward_heuristic": ["smallest", "zigzag"],
    "cegar.refinement": ["uc", "wp", "itp"],
    "traces_show_defines_with_next": ["0", "1"],
    "traces_hiding_prefix": ["__", "system", "x"],
    "traces_regexp": ["a", "[", ".*"],
    "output_word_format": ["2", "8", "10", "16", "3"],
    "prop_print_method": ["formula", "name", "index", "nosuch"],
    "type_checking_warning_on": ["0", "1"],
    "disable_syntactic_checks": ["0", "1"],
    "brox_native_word_support": ["0", "1"],
    "qe.brox.engine": ["allsmt", "nosuch"],
    "ag_only_search": ["0", "1"],
}
# The values the fixed tail starts from: the defaults, written out, since a
# reset keeps the options.
TAIL_OPTIONS = {
    "tesk_timed": "0", "tesk_async_fairness": "0", "tesk_make_warnings_errors": "0",
    "tesk_type_checking_keep_going": "1", "tesk_old_smv_format": "0", "bmc_length": "10",
    "bmc_loopback": "*", "counter_examples": "1", "sat_solver": "CdclSat",
    "cone_of_influence": "0", "dynamic_reorder": "0", "forward_search": "1",
    "shown_states": "25", "traces_show_defines": "0", "verbose_level": "0",
    "keep_single_value_vars": "1", "abstraction.engine": "brox", "qe.engine": "hybrid",
    "check_invar_strategy": "forward", "default_trace_plugin": "0",
    "rbc_inlining": "1", "rbc_rbc2cnf_algorithm": "sheridan", "sexp_inlining": "0",
    "daggifier_enabled": "1", "bmc_optimized_tableau": "1", "bmc_force_pltl_tableau": "0",
    "bmc_sbmc_gf_fg_opt": "1", "bmc_inc_invar_alg": "dual", "bmc_invar_alg": "classic",
    "partition_method": "Threshold", "image_cluster_size": "1000", "conj_part_threshold": "1000",
    "iwls95preorder": "0", "affinity": "1", "vars_order_type": "inputs_before_bi",
    "bdd_static_order_heuristics": "none", "reorder_method": "sift",
    "enable_sexp2bdd_caching": "1", "oreg_justice_emptiness_bdd_algorithm": "EL_bwd",
    "ltl_tableau_forward_search": "0", "use_coi_size_sorting": "1",
    "check_invar_bddbmc_heuristic": "steps", "check_invar_forward_backward_heuristic": "zigzag",
    "cegar.refinement": "itp", "traces_show_defines_with_next": "1", "traces_hiding_prefix": "__",
    "output_word_format": "10", "prop_print_method": "formula", "type_checking_warning_on": "1",
    "disable_syntactic_checks": "0", "brox_native_word_support": "1", "qe.brox.engine": "allsmt",
    "ag_only_search": "0",
}
# Options without a default value that a set can give back.
TAIL_UNSET = ["traces_regexp"]

# Stops that the end-to-end tests expect: the hybrid encoding refuses a
# derivative in a condition.
KNOWN = [r"\*\*\* internal error \*\*\* \nBroxEnc brox_enc_expr_to_term_recur: Unexpected node type \[7004\]"]
FINDING_PATTERNS = [
    r"AddressSanitizer", r"LeakSanitizer", r"UndefinedBehaviorSanitizer", r"runtime error:",
    r"reached invalid code", r"[Ii]nternal [Ee]rror", r"Assertion .* failed", r"terminate called",
    r"Segmentation fault", r"String buffer overflow", r"Error in buffer writing",
    r"std::\w+", r"what\(\):", r"double free", r"Aborted",
]


VERDICT_SHARE = 0.3  # --verdicts: the share of sessions whose verdicts are compared
CONTINUOUS_SHARE = 0.0  # --continuous: the share of sessions in hybrid or timed time
REFINEMENT_FLAGS = []  # --refinement-flags: options of the compared refinement checks
RECHECK = False  # --recheck: check the counterexamples of the verdict runs on their traces
MODEL_FILTER = None  # --models: a regular expression over the model paths
HISTORY_SHARE = 0.0  # --history: the share of sessions whose checks run again on their own


def areas():
    """(directory, kyv files) of the areas with models."""
    found = []
    for top in [REGRESS] + EXTRA_ROOTS:
        for root, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not d.endswith((".lib", ".home")))
            kyvs = sorted(f for f in files if f.endswith(".kyv")
                          and os.path.getsize(os.path.join(root, f)) < 6000
                          and (MODEL_FILTER is None
                               or re.search(MODEL_FILTER, model_path(os.path.join(root, f)))))
            if kyvs:
                found.append((root, kyvs))
    return found


def kyv_is_timed(area):
    """Whether the area holds the models of timed time."""
    return os.path.basename(area) == "timed"


def model_path(path):
    """A model's path under tests/regress/tesk, or under the tree for the
    other roots."""
    if path.startswith(REGRESS + os.sep):
        return os.path.relpath(path, REGRESS)
    return os.path.relpath(path, os.path.join(REGRESS, "..", "..", ".."))


def model_names(text):
    """Components, contracts, ports and parameters named by a kyv model."""
    words = lambda pattern: sorted(set(re.findall(pattern, text)))
    return {
        "components": words(r"COMPONENT\s+(\w+)"),
        "contracts": words(r"CONTRACT\s+(\w+)"),
        "ports": words(r"PORT\s+(\w+)"),
        "params": words(r"PARAMETER\s+(\w+)"),
        "subs": words(r"SUB\s+(\w+)"),
        "validation": words(r"(?:CONSISTENCY|POSSIBILITY|ENTAILMENT)\s+NAME\s+(\w+)"),
        "leaves": sorted(set(block.split()[0] for block in re.split(r"\bCOMPONENT\s+", text)[1:]
                             if block.split() and "REFINEMENT" not in block)),
    }


class Session:
    def __init__(self, rng, work, area_files, kyv, names, batch):
        self.rng = rng
        self.batch = batch
        self.work = work
        self.files = area_files
        self.kyv = kyv
        self.names = names
        self.outputs = 0
        self.expect_written = []  # (command index, file)
        self.commands = []
        self.written_models = []
        self.continuous = False
        self.timed = None  # "set" or "header" in a timed session

    def pick(self, seq, default=""):
        return self.rng.choice(seq) if seq else default

    def chance(self, p):
        return self.rng.random() < p

    def files_of(self, *suffixes):
        found = [f for f in self.files if f.endswith(suffixes)]
        # The templates that tesk_print_implementation_template writes, and
        # the mapping of the leaves onto them.
        if ".smv" in suffixes:
            found += [leaf + ".smv" for leaf in self.names["leaves"]]
        if ".map" in suffixes:
            found += [GENERATED_MAP] * 3
        return found

    def model_file(self):
        r = self.rng.random()
        if r < 0.80:
            return self.kyv
        if r < 0.86:
            return self.pick(self.files_of(".kyv"), self.kyv)
        if r < 0.92:
            # What the instantiation commands wrote.
            return self.pick(["instantiated_0.kyv", "instantiated_1.kyv"] + self.written_models)
        return self.pick(["nosuch.kyv", "subdir_missing/x.kyv", self.pick(self.files_of(".smv"), "x.smv")])

    def out_file(self, suffix, index):
        self.outputs += 1
        name = f"out{self.outputs}{suffix}"
        if self.chance(0.05):
            return "nodir/" + name, None
        return name, name

    def value(self, good, bad=BAD_INTS):
        return self.pick(bad) if self.chance(0.1) else good

    def engine(self):
        return self.pick(ENGINES) if self.chance(0.3) else self.pick(["auto", "bdd", "bmc", "ic3"])

    def contract(self):
        if self.chance(0.1):
            return self.pick(["nosuch", "", "system.c"])
        return self.pick(self.names["contracts"], "c")

    def component(self):
        if self.chance(0.1):
            return self.pick(["nosuch", "ALL", ""])
        return self.pick(self.names["components"], "system")

    def formula(self):
        ports = self.names["ports"] or ["x"]
        subs = self.names["subs"]
        port = self.pick(ports)
        if subs and self.chance(0.4):
            port = self.pick(subs) + "." + port
        return self.pick([
            f"G {port}", f"F {port}", f"G (({port}) -> F !({port}))", f"{port} U !{port}",
            f"always {port}", f"X {port}", "TRUE", "G F TRUE", f"({port} = 0)",
            f"nosuch_var", "G (", f"in the future {port}",
        ])

    # Command generators: each returns the command line and, when it writes
    # an output file with -o, the file it must write on success.
    def cmd_read(self):
        opts = ["-i", self.model_file()]
        if self.chance(0.3):
            opts.append("-Q")
        if self.chance(0.1):
            opts = ["-p", f'"{self.formula()}"']
        return "tesk_check_syntax " + " ".join(opts), None

    def common_check(self, name, letters, engines=True):
        opts = []
        # Without -i a command with no model reads the specification from
        # the standard input, which holds the rest of the script.
        if not self.batch or self.chance(0.85):
            opts += ["-i", self.model_file()]
        written = None
        for letter in letters:
            if not self.chance(0.25):
                continue
            if letter == "a" and engines:
                opts += ["-a", self.engine()]
                if self.chance(0.2):
                    opts += ["-t", self.pick(self.names["ports"], "t")]
            elif letter == "k":
                opts += ["-k", self.value(self.pick(["1", "3", "5", "10"]))]
            elif letter == "l":
                opts += ["-l", self.value(self.pick(["1", "3", "10"]))]
            elif letter == "b":
                opts += ["-b", self.value(self.pick(["1", "4", "256"]))]
            elif letter == "C":
                opts += ["-C", self.contract()]
            elif letter == "c":
                opts += ["-c", self.component()]
            elif letter == "f":
                opts += ["-f", self.pick(FORMATS)]
            elif letter == "o":
                out, written = self.out_file(".txt", 0)
                opts += ["-o", out]
            elif letter in "swjOLMRuXF":
                opts.append("-" + letter)
            elif letter == "m":
                opts += ["-m", self.pick(self.files_of(".map", ".txt") + ["nosuch.map"])]
            elif letter == "I":
                opts += ["-I", self.pick(self.files_of(".smv") + ["nosuch.smv"])]
            elif letter == "x":
                opts += ["-x", self.pick(self.files_of(".xml") + ["nosuch.xml"])]
        if self.chance(0.04):
            opts.append(self.pick(["-Z", "-k", "--", "extra", "-i"]))
        return name + (" " + " ".join(opts) if opts else ""), written

    def cmd_refinement(self):
        return self.common_check("tesk_check_refinement", "CkafocOswj")

    def cmd_param_refinement(self):
        return self.common_check("tesk_check_param_refinement", "CkafocOsb")

    def cmd_consistency(self):
        return self.common_check("tesk_check_consistency", "j", engines=False)

    def cmd_validation(self):
        line, written = self.common_check("tesk_check_validation_prop", "awfous")
        if self.chance(0.5):
            kind = self.pick(["consistency", "possibility", "entailment", "nosuch"])
            line += f" -T {kind}"
            if self.chance(0.6):
                line += f" -c {self.component()}"
            if self.chance(0.85):
                formulas = [f"{c}.{part}" for c in self.names["contracts"]
                            for part in ("GUARANTEE", "ASSUMPTION")] or ["c.GUARANTEE"]
                ids = self.pick(["ALL", self.pick(formulas), ",".join(self.rng.sample(
                    formulas, min(len(formulas), 2))), "nosuch.GUARANTEE", "1,,"])
                line += f" -r {ids}"
            if kind != "consistency" or self.chance(0.3):
                line += f' -p "{self.formula()}"'
        elif self.chance(0.3):
            line += f' -P "{self.pick(["nosuch"] + self.names["validation"] * 3)}"'
        return line, written

    def cmd_receptiveness(self):
        line, _ = self.common_check("tesk_check_receptiveness", "Cc")
        if self.chance(0.9):
            line += " -I " + self.pick(self.files_of(".smv") + ["nosuch.smv"])
        return line, None

    def cmd_implementation(self):
        line, written = self.common_check("tesk_check_implementation", "Cckla of")
        if self.chance(0.9):
            line += " -I " + self.pick(self.files_of(".smv") + ["nosuch.smv"])
        return line, written

    def cmd_composite(self):
        line, written = self.common_check("tesk_check_composite_impl", "CafklLMoRC")
        if self.chance(0.9):
            line += " -m " + self.pick(self.files_of(".map", ".txt") + ["nosuch.map"])
        if self.chance(0.3):
            line += " -S " + self.pick(["full", "implementation", "none", "receptiveness", "bad"])
        if self.chance(0.2):
            out, _ = self.out_file(".smv", 0)
            line += " -s " + out
        return line, written

    def cmd_fault_tree(self):
        line, written = self.common_check("tesk_compute_fault_tree", "Ckamxfo")
        return line, written

    def cmd_miter(self):
        line, written = self.common_check("_tesk_generate_miter", "mo")
        if self.chance(0.3):
            line += " -a " + self.pick(["auto", "auto", "mod_abs", "bdd"])
        return line, written

    def cmd_tighten(self):
        line, written = self.common_check("tesk_tighten_contract_refinement", "cfos")
        if self.chance(0.9):
            line += " -C " + self.contract()
        if self.chance(0.3):
            line += " -g " + self.pick(["w", "s", "x", ""])
        return line, written

    def cmd_trace_show(self):
        opts = []
        for letter in "vtAm":
            if self.chance(0.2):
                opts.append("-" + letter)
        written = None
        if self.chance(0.2):
            written, _ = self.out_file(".txt", 0)
            opts += ["-o", written]
            written = None  # an empty store writes nothing and says so
        if self.chance(0.3):
            opts.append("-a")
        else:
            n = self.pick(["1", "2", "1", "0", "7", "-1", "x"])
            if self.chance(0.3):
                n += "." + self.pick(["1", "2", "0", "5"])
                if self.chance(0.5):
                    n += ":" + self.pick(["", "1", "3", "99"])
            opts.append(n)
        return "tesk_show_traces " + " ".join(opts), None

    def cmd_show_property(self):
        opts = []
        r = self.rng.random()
        if r < 0.2:
            opts += [self.pick(["-a", "-g", "-q", "-r", "-s", "-t", "-f", "-v"])]
        elif r < 0.3:
            opts += self.rng.sample(["-a", "-g", "-q", "-r", "-s", "-t", "-f", "-v",
                                     f"-c {self.component()}"], self.rng.randint(2, 3))
        elif r < 0.5:
            opts += ["-n", self.pick(["0", "1", "2", "5", "-1", "x"])]
        elif r < 0.6:
            opts += ["-P", self.contract()]
        elif r < 0.8:
            opts += ["-c", self.component()]
        return "tesk_show_property " + " ".join(opts), None

    def cmd_debug(self):
        opts = []
        r = self.rng.random()
        if r < 0.4:
            opts += ["-n", self.pick(["0", "1", "2", "3", "-1", "x", "100"])]
        elif r < 0.6:
            opts += ["-P", self.pick(self.names["contracts"] + self.names["validation"] + ["nosuch"])]
        if self.chance(0.3):
            opts.append("-s")
        return "tesk_debug_property " + " ".join(opts), None

    def cmd_ltl_trace(self):
        opts = []
        if self.chance(0.3):
            opts.append("-i")
        r = self.rng.random()
        if r < 0.6:
            if self.chance(0.7):
                opts += ["-c", self.component()]
            opts += ["-p", f'"{self.formula()}"']
        elif r < 0.75:
            opts += ["-n", self.pick(["0", "1", "2", "-1", "x"])]
        elif r < 0.85:
            opts += ["-P", self.contract()]
        if self.chance(0.2):
            opts += ["-l", self.pick(["0", "1", "2", "-1", "x", "50"])]
        opts.append(self.pick(["1", "1", "2", "0", "-1", "x"]))
        return "tesk_check_ltlspec_on_trace " + " ".join(opts), None

    def param_assignment(self):
        params = self.names["params"] or ["n"]
        return ",".join(f"{p}={self.pick(['0', '1', '2', '3', '-1', 'x'])}" for p in params) \
            if self.chance(0.5) else ";".join(f"{p} = {self.pick(['1', '2', '3'])}" for p in params)

    def cmd_instantiate(self):
        opts = []
        if self.chance(0.5) and self.files_of(".csv"):
            opts += ["-I", self.pick(self.files_of(".csv") + ["nosuch.csv"])]
        elif self.chance(0.9):
            opts += ["-p", f'"{self.param_assignment()}"']
        if not self.batch or self.chance(0.9):
            opts += ["-i", self.model_file()]
        written = None
        if self.chance(0.5):
            if self.chance(0.3):
                opts += ["-b", self.value(self.pick(["1", "4", "256"]))]
            return "tesk_instantiate_automatically_arch " + " ".join(opts), None
        if self.chance(0.9):
            out, written = self.out_file(".kyv", 0)
            opts += ["-o", out]
            self.written_models.append(out)
        return "tesk_instantiate_parametric_arch " + " ".join(opts), written

    def cmd_required(self):
        opts = ["-i", self.model_file()]
        written = None
        if self.chance(0.8):
            out, written = self.out_file(".txt", 0)
            opts += ["-o", out]
        if self.chance(0.4):
            opts.append("-X")
        return "tesk_get_required_arch_params " + " ".join(opts), written

    def cmd_print(self):
        kind = self.pick(["print_proof_obligations", "print_system_implementation",
                          "print_implementation_template", "write_anonymized_models",
                          "_tesk_print_info", "_tesk_split_contracts", "go_tesk",
                          "_tesk_write_constraint_2_behaviour_model"])
        if kind == "print_proof_obligations":
            line, _ = self.common_check("tesk_print_proof_obligations", "")
            if self.chance(0.5):
                out, _ = self.out_file("", 0)
                line += " -o " + out
            return line, None
        if kind == "print_system_implementation":
            return self.common_check("tesk_print_system_implementation", "Lmo")
        if kind == "print_implementation_template":
            return self.common_check("tesk_print_implementation_template", "cFLm")
        if kind == "write_anonymized_models":
            line, _ = self.common_check("tesk_write_anonymized_models", "m")
            if self.chance(0.5):
                out, _ = self.out_file(".map", 0)
                line += " -d " + out
            return line, None
        if kind == "_tesk_write_constraint_2_behaviour_model":
            line = kind
            if self.chance(0.6):
                out, _ = self.out_file(".smv", 0)
                line += " -o " + out
            return line, None
        return self.common_check(kind, "")

    def cmd_recept_internal(self):
        r = self.rng.random()
        if r < 0.5:
            line = "_recept_check_receptiveness"
            if self.chance(0.5):
                line += " -a " + self.pick(["bdd", "smt", "brox", "nosuch"])
            if self.chance(0.3):
                line += " -p"
            if self.chance(0.3):
                out, _ = self.out_file(".smv", 0)
                line += " -o " + out
            return line, None
        if r < 0.7:
            line = "_recept_edit_uncontrollables " + self.pick(
                ["-l", f"-a {self.pick(self.names['ports'], 'x')}",
                 f"-r {self.pick(self.names['ports'], 'x')}", "-a nosuch"])
            return line, None
        if r < 0.85:
            line, _ = self.common_check("_tesk_generate_tighten_script", "s")
            return line, None
        xml = self.pick(self.files_of(".xml") + ["nosuch.xml"])
        return f"_tesk_validate_xml -x {xml} -s {self.pick(['nosuch.xsd', xml])}", None

    def cmd_set(self):
        name = self.pick(sorted(SET_OPTIONS))
        if self.chance(0.15):
            return f"unset {name}", None
        return f"set {name} {self.pick(SET_OPTIONS[name])}", None

    def cmd_shell(self):
        """The shell's own commands, which the checks share a session with."""
        check = self.pick(["tesk_check_refinement", "tesk_show_traces", "tesk_show_property",
                           "tesk_check_syntax", "nosuch_command"])
        r = self.rng.random()
        if r < 0.25:
            # An alias of a check, then the alias with arguments.
            name = self.pick(["chk", "r", "tesk_show_traces"])
            # A check without -i would read the rest of the script as its
            # specification.
            args = ["-h", f"-i {self.kyv}"] if check.startswith("tesk_check") \
                else ["", "-h", f"-i {self.kyv}", "1", "-a"]
            # An alias named like a command must go again: a later
            # tesk_show_traces without -i would run the aliased check, which
            # reads the rest of the script as its specification.
            # (The draw is made all the same, so that seeds keep their sessions.)
            last = self.pick([f"unalias {name}", "alias", f"alias {name}", "unalias nosuch"])
            if name == "tesk_show_traces":
                last = f"unalias {name}"
            return [(f'alias {name} "{check}"', None), (f"{name} " + self.pick(args), None),
                    (last, None)]
        if r < 0.45:
            out, written = self.out_file(".txt", 0)
            opts = self.rng.sample(["-2", "-n"], self.rng.randint(0, 2))
            if self.chance(0.6):
                opts += ["-o", out] + (["-a"] if self.chance(0.5) else [])
            else:
                written = None
            return f"echo {' '.join(opts)} some text", written
        if r < 0.65:
            # A script of the session's own commands, run by source with
            # its options and arguments.
            out, _ = self.out_file(".cmd", 0)
            opts = " ".join(self.rng.sample(["-p", "-s", "-x"], self.rng.randint(0, 3)))
            line, _ = self.pick([self.cmd_read, self.cmd_show_property, self.cmd_trace_show])()
            return [(f"echo -o {out} {line}", None),
                    (f"source {opts} {self.pick([out, out, 'nosuch.cmd'])} "
                     + self.pick(["", "a b", "$1"]), None)]
        return self.pick([
            "history", "history 3", "history -1", "history x", "time", "usage", "print_usage",
            "which session.cmd", "which nosuch", "which", "help -a", "help nosuch", "help",
            "_show_help", "_show_help -f", "_print_tool_compilation_mode",
            "_memory_profile", "_memory_profile -u k -f nosuch.log", "unalias", "alias",
            "set nosuch_option 1", "unset nosuch_option", "tesk_tighten_contract_refinement -O x",
            "echo", "source", "source -s nosuch.cmd",
        ]), None

    def cmd_misc(self):
        return self.pick(["reset", "reset", "tesk_check_refinement -h", "set",
                          "tesk_show_traces -t", "source nosuch.cmd", "help tesk_check_refinement"]), None

    def cmd_flow(self):
        """A check that leaves traces or a model behind, then the commands
        that use them, without wrong values."""
        saved = self.value
        self.value = lambda good, bad=BAD_INTS: good
        try:
            first = self.pick([self.cmd_refinement, self.cmd_consistency, self.cmd_validation,
                               self.cmd_implementation, self.cmd_fault_tree, self.cmd_instantiate,
                               self.cmd_param_refinement])()
            flow = [first]
            for _ in range(self.rng.randint(1, 4)):
                flow.append(self.pick([self.cmd_trace_show, self.cmd_ltl_trace, self.cmd_debug,
                                       self.cmd_show_property, self.cmd_refinement, self.cmd_tighten,
                                       self.cmd_miter, self.cmd_param_refinement, self.cmd_set,
                                       self.cmd_validation, self.cmd_set])())
            if self.chance(0.4):
                flow += [("reset", None), first]
        finally:
            self.value = saved
        return flow

    def cmd_leaf_flow(self):
        """Templates of the leaves, then the commands that read leaf
        implementations."""
        opts = ["-i", self.kyv, "-F"]
        if self.chance(0.5):
            opts += ["-m", GENERATED_MAP]
        if self.chance(0.2):
            opts.append("-L")
        flow = [("tesk_print_implementation_template " + " ".join(opts), None)]
        for _ in range(self.rng.randint(1, 3)):
            flow.append(self.pick([self.cmd_implementation, self.cmd_receptiveness, self.cmd_composite,
                                   self.cmd_miter, self.cmd_print, self.cmd_trace_show,
                                   self.cmd_ltl_trace])())
        return flow

    def generate(self, count):
        weighted = [
            (self.cmd_read, 8), (self.cmd_refinement, 14), (self.cmd_consistency, 5),
            (self.cmd_validation, 6), (self.cmd_receptiveness, 3), (self.cmd_implementation, 4),
            (self.cmd_composite, 3), (self.cmd_fault_tree, 4), (self.cmd_miter, 3),
            (self.cmd_tighten, 4), (self.cmd_trace_show, 5), (self.cmd_show_property, 4),
            (self.cmd_debug, 4), (self.cmd_ltl_trace, 5), (self.cmd_instantiate, 4),
            (self.cmd_required, 2), (self.cmd_param_refinement, 4), (self.cmd_print, 4),
            (self.cmd_recept_internal, 3), (self.cmd_set, 8), (self.cmd_misc, 4),
            (self.cmd_flow, 10), (self.cmd_leaf_flow, 5), (self.cmd_shell, 4),
        ]
        makers = [m for m, _ in weighted]
        weights = [w for _, w in weighted]
        if self.continuous:
            # Hybrid or timed time from the first command on.
            self.commands.append(("set tesk_discrete_time 0", None))
            if self.timed == "set":
                self.commands.append(("set tesk_timed 1", None))
        # Most models of the tests are discrete.
        elif self.chance(0.85):
            self.commands.append((f"set tesk_discrete_time {self.pick(['0', '1', '1', '1', '1'])}", None))
        if not self.continuous and self.chance(0.2):
            self.commands.append(("set tesk_timed 1", None))
        for _ in range(count):
            made = self.rng.choices(makers, weights)[0]()
            self.commands += made if isinstance(made, list) else [made]
            if self.chance(0.08):  # the same command again
                self.commands.append(self.commands[-1])
        return self.commands


# Options of the engines, by the engines that read them, with values
# other than their defaults: a check's verdicts must not depend on them.
ENGINE_OPTIONS = {
    "bdd": [("partition_method", "Monolithic"), ("partition_method", "Iwls95CP"),
            ("image_cluster_size", "1"), ("conj_part_threshold", "1"), ("iwls95preorder", "1"),
            ("affinity", "0"), ("vars_order_type", "topological"), ("vars_order_type", "inputs_after"),
            ("bdd_static_order_heuristics", "basic"), ("dynamic_reorder", "1"),
            ("reorder_method", "random"), ("enable_sexp2bdd_caching", "0"),
            ("oreg_justice_emptiness_bdd_algorithm", "EL_fwd"), ("ltl_tableau_forward_search", "1"),
            ("forward_search", "0"), ("cone_of_influence", "1"), ("keep_single_value_vars", "0"),
            ("use_coi_size_sorting", "0"), ("sexp_inlining", "1"), ("daggifier_enabled", "0"),
            ("check_invar_strategy", "backward"), ("check_invar_strategy", "forward-backward")],
    "bmc": [("rbc_inlining", "0"), ("rbc_rbc2cnf_algorithm", "tseitin"), ("sexp_inlining", "1"),
            ("bmc_optimized_tableau", "0"), ("bmc_force_pltl_tableau", "1"),
            ("bmc_sbmc_gf_fg_opt", "0"), ("daggifier_enabled", "0"), ("cone_of_influence", "1"),
            ("keep_single_value_vars", "0")],
    "ic3": [("sexp_inlining", "1"), ("daggifier_enabled", "0"), ("cone_of_influence", "1"),
            ("keep_single_value_vars", "0"), ("rbc_inlining", "0"), ("brox_native_word_support", "0")],
}
ENGINE_OPTIONS["auto"] = ENGINE_OPTIONS["bdd"]
# A verdict line of the refinement check, with the trace it may print.
CHECK_LINE = re.compile(r'Checking the correct (\w+) of "([^"]+)"\.\.\.(?:(?!Checking ).)*?'
                        r'\[(OK|NOT OK|BOUND OK|UNKNOWN)', re.S)
# A property's index, status and counterexample in tesk_show_property.
CTX_ROW = re.compile(r"^(\d+) :\n\s*\[(?:PROOF OBLIG|ENTAILMENT) PROP\s+\S+\s+\S+\s+NOT OK\s+(\d+)\s",
                     re.M)
WITNESS_ROW = re.compile(r"^(\d+) :\n\s*\[(?:CONSISTENCY|POSSIBILITY) PROP\s+\S+\s+\S+\s+OK\s+(\d+)\s", re.M)
VERDICT_ROW = re.compile(r"\[([A-Z]+(?: [A-Z]+)?) PROP\s+\S+\s+\S+\s+(OK|NOT OK|N/A|UNKNOWN|BOUND OK)\s.*?(\S+)\s*\]")


def verdict_script(kyv, discrete, infinite, engine, options, timed=False, rechecks=(), flags=""):
    lines = [f"set {name} {value}" for name, value in options]
    if timed:
        lines.append("set tesk_timed 1")
    lines += [f"set tesk_discrete_time {discrete}", f"tesk_check_refinement -i {kyv} -a {engine}{flags}",
              f"tesk_check_validation_prop -a {engine}"]
    if not infinite:
        lines.append("tesk_check_consistency")
    lines.append("tesk_show_property")
    for index, trace in rechecks:
        lines += [f"echo {MARK} recheck {index} {trace}", f"tesk_check_ltlspec_on_trace -n {index} {trace}"]
    return "\n".join(lines + ["quit"]) + "\n"


def verdicts(tesk, area, names, script, timeout):
    """The status of every property after SCRIPT ran in a fresh tesk, by
    name; None when it did not end or stopped."""
    work = tempfile.mkdtemp(prefix="fuzzcmd-verdict-")
    try:
        prepare(area, work, names)
        status, output, timed_out = run_tesk(tesk, work, script, False, timeout)
        if timed_out:
            return None, output
        return {(kind, name): state for kind, state, name in VERDICT_ROW.findall(output)}, output
    finally:
        shutil.rmtree(work, ignore_errors=True)


def recheck_problems(tesk, area, kyv, names, discrete, infinite, timed, engine, options, out,
                     timeout, flags=""):
    """The counterexample of a proof obligation or entailment found NOT OK
    by ENGINE, checked again on its trace, must not satisfy it; the witness
    of a consistency or possibility must."""
    refuted = CTX_ROW.findall(out)[:4]
    rechecks = refuted + WITNESS_ROW.findall(out)[:3]
    if not rechecks:
        return []
    work = tempfile.mkdtemp(prefix="fuzzcmd-recheck-")
    try:
        prepare(area, work, names)
        script = verdict_script(kyv, discrete, infinite, engine, options, timed, rechecks, flags)
        _, out, timed_out = run_tesk(tesk, work, script, False, timeout)
        if timed_out:
            return []
        problems = []
        for index, trace in rechecks:
            seg = segment_of(out, f"recheck {index} {trace}") or ""
            if (" is satisfied on trace" in seg) == ((index, trace) in refuted) \
                    and "satisfied on trace" in seg:
                problems.append(f"property {index} is {'NOT OK' if (index, trace) in refuted else 'OK'} "
                                f"with -a {engine} {options}{flags}, trace {trace}, and the trace says "
                                f"otherwise "
                                f"(tesk_discrete_time {discrete}{', timed' if timed else ''})")
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def verdict_problems(tesk, area, kyv, names, discrete, infinite, rng, timeout, timed=False):
    """The verdicts of the reference engine against those of another engine
    or of the same engine under an option of its own: an OK against a NOT
    OK is a wrong answer (the bounded engine and a bounded IC3 may leave a
    property undecided)."""
    reference = "ic3" if infinite else "bdd"
    engine = rng.choice(["bdd", "ic3", "bmc", "auto"] if not infinite else ["ic3", "bmc", "auto"])
    options = []
    if engine == reference or rng.random() < 0.5:
        options = rng.sample(ENGINE_OPTIONS[engine], rng.randint(1, 2))
    # The options that change what the refinement check proves, the same
    # in both runs: -w adds no property, so its verdicts are read from the
    # check's own lines.
    flags = rng.choice(REFINEMENT_FLAGS) if REFINEMENT_FLAGS else ""
    ref, ref_out = verdicts(tesk, area, names, verdict_script(
        kyv, discrete, infinite, reference, [], timed, flags=flags), timeout)
    if ref is None or (not ref and not flags):
        return []
    got, got_out = verdicts(tesk, area, names, verdict_script(
        kyv, discrete, infinite, engine, options, timed, flags=flags), timeout)
    if got is None:
        return []
    problems = []
    lines_ref, lines_got = CHECK_LINE.findall(ref_out), CHECK_LINE.findall(got_out)
    if flags and len(lines_ref) == len(lines_got):
        for (kind, name, a), (_, _, b) in zip(lines_ref, lines_got):
            if {a, b} == {"OK", "NOT OK"}:
                problems.append(f"{kind} of {name} with{flags} is {a} with -a {reference} and {b} "
                                f"with -a {engine} {' '.join(f'{n}={v}' for n, v in options)} "
                                f"(tesk_discrete_time {discrete}{', timed' if timed else ''})")
    for key, state in sorted(ref.items()):
        other = got.get(key)
        if {state, other} == {"OK", "NOT OK"}:
            problems.append(f"{key[0]} {key[1]} is {state} with -a {reference} and {other} with "
                            f"-a {engine} {' '.join(f'{n}={v}' for n, v in options)} "
                            f"(tesk_discrete_time {discrete}{', timed' if timed else ''})")
    if RECHECK:
        problems += recheck_problems(tesk, area, kyv, names, discrete, infinite, timed, reference, [],
                                     ref_out, timeout, flags)
        problems += recheck_problems(tesk, area, kyv, names, discrete, infinite, timed, engine, options,
                                     got_out, timeout, flags)
    for pattern in FINDING_PATTERNS:
        m = re.search(pattern, got_out)
        if m and not any(re.search(k, got_out) for k in KNOWN):
            problems.append(f"verdict run -a {engine} {options}: {got_out[m.start():m.start() + 150]!r}")
            break
    return problems


def tail_commands(kyv, discrete, infinite):
    lines = [f"set {name} {value}" for name, value in sorted(TAIL_OPTIONS.items())]
    lines += [f"unset {name}" for name in TAIL_UNSET]
    lines.append(f"set tesk_discrete_time {discrete}")
    lines += ["reset", f"echo {MARK} checks"]
    lines += [f"tesk_check_syntax -i {kyv}", f"tesk_check_refinement -i {kyv} -a bmc -k 3"]
    # The consistency check of an infinite-state assumption without a lasso
    # may not end.
    if not infinite:
        lines += [f"tesk_check_consistency -i {kyv}", "tesk_check_validation_prop -a bmc"]
    lines.append("tesk_show_property -s")
    return lines


MARK = "@@fuzz-command"
GENERATED_MAP = "leaves.map"


def script_text(commands, tail):
    out = []
    for i, line in enumerate(commands):
        out.append(f"echo {MARK} {i}")
        out.append(line)
    out.append(f"echo {MARK} tail")
    out += tail
    out.append("quit")
    return "\n".join(out) + "\n"


def run_tesk(tesk, work, script, batch, timeout):
    env = dict(os.environ, LC_ALL="C", PAGER="cat", HOME=work, TESK_LIBRARY_PATH=work,
               ASAN_OPTIONS="detect_leaks=1:exitcode=86:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87")
    with open(os.path.join(work, "session.cmd"), "w") as f:
        f.write(script)
    args = [tesk, "-quiet"] + (["-tesk-discrete-time"] if "#discrete\n" in script else []) \
        + (["-tesk-timed"] if "#timed\n" in script else [])
    if batch:
        args += ["-source", "session.cmd"]
        stdin = subprocess.DEVNULL
    else:
        stdin = open(os.path.join(work, "session.cmd"))
    try:
        run = subprocess.run(args, cwd=work, stdin=stdin, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=timeout, env=env)
        return run.returncode, run.stdout.decode("utf-8", "replace"), False
    except subprocess.TimeoutExpired as e:
        return None, (e.stdout or b"").decode("utf-8", "replace"), True
    finally:
        if stdin is not subprocess.DEVNULL:
            stdin.close()


def normalise_tail(text):
    text = text.split(f"{MARK} checks", 1)[-1]
    text = re.sub(r"trace \d+", "trace N", text)
    text = re.sub(r"tesk > ", "", text)
    return text


def prepare(area, work, names):
    """The area's files and the mapping of the model's leaves."""
    copy_area(area, work)
    with open(os.path.join(work, GENERATED_MAP), "w") as f:
        f.writelines(f"{leaf} {leaf}.smv\n" for leaf in names["leaves"])


def copy_area(area, work):
    for entry in os.listdir(area):
        path = os.path.join(area, entry)
        if os.path.isdir(path):
            if area != REGRESS and area not in EXTRA_ROOTS:
                shutil.copytree(path, os.path.join(work, entry))
        else:
            shutil.copy(path, work)


def session_files(work):
    out = []
    for root, _, files in os.walk(work):
        for f in files:
            out.append(os.path.relpath(os.path.join(root, f), work))
    return sorted(out)


def segment_of(output, index):
    """What command INDEX printed, without the prompts."""
    found = re.search(rf"{MARK} {index} ?\n", output)
    if not found:
        return None
    end = output.find(f"{MARK} ", found.end())
    return output[found.end():end if end >= 0 else len(output)].replace("tesk > ", "")


# What a command that stopped on an error prints (warnings say nothing).
STOPPED = re.compile(r"[Ee]rror|ERROR|problem occur|usage:|[Uu]nknown|cannot|could not|"
                     r"aborting|[Ii]nvalid|not allowed|not supported")


def malformed_documents(work, commands, output, batch):
    """The XML results written: a check that succeeds leaves a well-formed
    document; one that fails half-way leaves it unfinished on purpose (no
    element it opened may read as a result), so only a document cut off
    before its end is taken from a command that reported an error."""
    problems = []
    for i, (line, written) in enumerate(commands):
        if not written or not re.search(r"-f xml", line):
            continue
        path = os.path.join(work, written)
        if not os.path.exists(path) or os.path.getsize(path) == 0:
            continue
        try:
            xml.dom.minidom.parse(path)
        except Exception as e:  # the parser's errors have no common base
            if batch:
                # The batch ends at its first failure: the last command it
                # began is the one that failed.
                begun = re.findall(rf"{MARK} (\d+)", output)
                stopped = "aborting 'source" in output and bool(begun) and int(begun[-1]) == i
            else:
                seg = segment_of(output, i)
                stopped = seg is not None and STOPPED.search(seg) is not None
            if stopped and re.search(r"no element found|unclosed token", str(e)):
                continue
            problems.append(f"{written} of ({line}) is not well formed: {e}")
    return problems


FAILED = re.compile(r"^(Error|ERROR|A model must be read|usage:|.*problem occured)", re.M)


def replay_failures(tesk, area, kyv, names, commands, output, header, timeout, rng):
    """Runs again, in a fresh tesk with the same options, a command of the
    session that failed on the session's model: when it succeeds there, the
    failure came from what the earlier commands left behind."""
    failed = []
    for i, (line, _) in enumerate(commands):
        # An alias the session defined is no command of a fresh tesk.
        if not re.search(rf"-i {re.escape(kyv)}\b", line) or not line.startswith(("tesk_", "_")) \
                or not replayable(line, commands, i, area):
            continue
        # Only while the session has read no other model (a built model
        # makes the commands ignore -i) and instantiated none.
        if not session_models(kyv, commands, i):
            break
        seg = segment_of(output, i)
        # A file an earlier command wrote is refused on purpose.
        # So is a specification built over another time domain than the
        # one now set, and, with warnings made errors, the -i that the
        # model already read makes the command ignore (a fresh tesk reads
        # it).
        if seg is not None and FAILED.search(seg) and "will not overwrite" not in seg \
                and "Issue reset in order to build it again" not in seg \
                and "An kyv model has already been read" not in seg:
            failed.append(i)
    problems = []
    for i in rng.sample(failed, min(2, len(failed))):
        settings = [c for c, _ in commands[:i] if c.startswith(("set ", "unset "))]
        work = tempfile.mkdtemp(prefix="fuzzcmd-replay-")
        try:
            prepare(area, work, names)
            script = script_text(settings + [commands[i][0]], [])
            script = header + script
            _, fresh, fresh_timeout = run_tesk(tesk, work, script, False, timeout)
            seg = segment_of(fresh, len(settings))
            if not fresh_timeout and seg is not None and not FAILED.search(seg):
                problems.append(f"command {i} ({commands[i][0]}) failed in the session "
                                "and succeeds in a fresh tesk")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return problems


VERDICT_LINE = re.compile(r"\[(?:OK|NOT OK|BOUND OK|UNKNOWN)[^\]\n]*\]|"
                          r"(?:Consistency|Possibility|Entailment)[^\n:]*: [^\n]*|"
                          r"Unknown result found for [^\n]*")
REPLAYED_CHECK = re.compile(r"tesk_check_(refinement|validation_prop|implementation|composite_impl|"
                            r"param_refinement|consistency)\b")


def session_models(kyv, commands, upto):
    """Whether the commands before UPTO read only the session's model, and
    added no validation property of the command line to it."""
    return not any(re.search(r"-[iI] (?!" + re.escape(kyv) + r"\b)\S+\.kyv", c)
                   or "instantiate" in c or "-p" in c.split()[:1]
                   or re.match(r"tesk_check_validation_prop .*-T ", c) for c, _ in commands[:upto])


def replayable(line, commands, upto, area):
    """Whether a fresh tesk runs the command of line as the session did: no
    alias the session defined stands for it, and the files it names come
    with the area (not written by an earlier command, as the leaves'
    templates that the generated map names)."""
    word = line.split()[0]
    if any(re.match(rf"alias {re.escape(word)} \S", c) for c, _ in commands[:upto]):
        return False
    named = re.findall(r"-[Imx] (\S+)", line)
    return all(os.path.exists(os.path.join(area, f)) for f in named)


# The commands whose results a later check of the same kind shows again
# instead of checking: the refinement result of a whole tree, which the
# composite implementation check and the fault tree store too, the
# parametric one, and the records of the validation properties.
STORING = {
    "refinement": r"tesk_check_(refinement|composite_impl)|tesk_compute_fault_tree",
    "param_refinement": r"tesk_check_param_refinement",
    "validation_prop": r"tesk_check_validation_prop",
}


def stored_before(line, commands, upto):
    """Whether a command since the last reset may have stored the result
    that the check of line shows again."""
    kind = REPLAYED_CHECK.match(line).group(1)
    contract = re.search(r" -C \S", line)
    if kind == "composite_impl":
        # Its refinement half prints a stored result again for a contract
        # (all of it, the other contracts' verdicts too) and checks anew
        # without one.
        if not contract or re.search(r" -R\b", line):
            return False
        kind = "refinement"
    # A refinement check of one contract checks it again.
    elif kind not in STORING or (kind == "refinement" and contract):
        return False
    for c, _ in reversed(commands[:upto]):
        if c == "reset":
            return False
        if re.match(STORING[kind], c):
            return True
    return False


def replay_verdicts(tesk, area, kyv, names, commands, output, header, timeout, rng):
    """Runs again, in a fresh tesk with the same options, a check of the
    session on its model that gave verdicts: what the earlier commands left
    behind must not change them."""
    candidates = []
    for i, (line, _) in enumerate(commands):
        if not REPLAYED_CHECK.match(line) or not re.search(rf"-i {re.escape(kyv)}\b", line) \
                or not replayable(line, commands, i, area):
            continue
        if not session_models(kyv, commands, i):
            break
        seg = segment_of(output, i)
        # A stored result answers for the options of the check that made it.
        if seg is None or "stored result" in seg or not VERDICT_LINE.search(seg) \
                or stored_before(line, commands, i):
            continue
        candidates.append((i, seg))
    if not candidates:
        return []
    i, seg = rng.choice(candidates)
    settings = [c for c, _ in commands[:i] if c.startswith(("set ", "unset "))]
    work = tempfile.mkdtemp(prefix="fuzzcmd-verdict-replay-")
    try:
        prepare(area, work, names)
        _, fresh, fresh_timeout = run_tesk(tesk, work, header + script_text(
            settings + [commands[i][0]], []), False, timeout)
        again = segment_of(fresh, len(settings))
        if fresh_timeout or again is None:
            return []
        norm = lambda text: [re.sub(r"trace \d+", "trace N", v) for v in VERDICT_LINE.findall(text)]
        if norm(seg) != norm(again):
            return [f"command {i} ({commands[i][0]}) gave {norm(seg)} in the session and "
                    f"{norm(again)} in a fresh tesk"]
        return []
    finally:
        shutil.rmtree(work, ignore_errors=True)


# The checks that give verdicts, whose answers must not depend on what the
# session ran before them.
HISTORY_CHECK = re.compile(r"(tesk_check_(refinement|consistency|validation_prop|implementation|"
                           r"composite_impl|param_refinement|receptiveness)|"
                           r"tesk_tighten_contract_refinement|tesk_compute_fault_tree)\b")
# The lines of a check's output that state a verdict or a refusal (not the
# traces, which may differ where several counterexamples exist).
HISTORY_LINE = re.compile(
    r"\[(?:OK|NOT OK|BOUND OK|UNKNOWN)\b[^\]]*\]|"
    r"^(?:Summary|Success|Result|Basic Fault|Intermediate Event|FT\+ generated|Error|ERROR)\b|"
    r"^(?:Consistency|Possibility|Entailment)\b.*: |^Complete Success|consistent$|not satisfiable|"
    r"^usage:|[Ee]rror|unknown option|requires an argument|is not defined|too large|"
    r"Maximum allowed|"
    r"Unknown result found|replied UNKNOWN|[Ii]nternal error|not supported|refused|cannot|"
    r"There are not validation|"
    r"violates the contract|<Value value=|^\[\(")
# What a command may refuse on purpose after an earlier one: a file
# written before, a model built in another time domain.
HISTORY_SKIP = re.compile(r"will not overwrite|Issue reset in order to build it again")
VERDICT = re.compile(r"\[(?:OK|NOT OK|BOUND OK|UNKNOWN)\b")
CHECKING = re.compile(r'Checking the correct \w+ of "[^"]+"\.\.\.')


def history_verdicts(text, summary=False, cores=False):
    """The verdict and refusal lines of TEXT, each property's verdict
    beside its name across the trace and the warnings printed between them;
    with SUMMARY only the summaries and refusals; the progress lines of the
    unsat cores only with CORES."""
    found, pending = [], None
    for line in text.replace("tesk > ", "").splitlines():
        line = line.strip()
        if re.match(r"(Warning|WARNING|Info)\b", line):
            continue
        checking = CHECKING.match(line)
        if checking and not VERDICT.search(line):
            pending = checking.group(0)
            continue
        # The error stream's text, unended, may stand before the verdict.
        verdict = VERDICT.search(line)
        if verdict and not checking:
            line = line[verdict.start():]
        if pending and verdict and not checking:
            line, pending = f"{pending} {line}", None
        if line.startswith("[(") and not cores:
            continue
        if HISTORY_LINE.search(line) and not (summary and CHECKING.match(line)):
            # Documents indent their elements as the stream left them.
            line = re.sub(r"^.*(<Value value=\S+)", r"\1", line)
            # The output files of each run have names of their own.
            line = re.sub(r"\bh\d_(out\d+)", r"\1", line)
            found.append(re.sub(r"trace \d+", "trace N", line))
    return found


def history_command(line, kyv, copy):
    """The check of LINE for a run of its own: the session's model named
    (a check without -i took the model the session had read) and each
    output file renamed for the copy, so that no run finds the file of
    another."""
    line = re.sub(r" -([os]) (out\d+\S*)", lambda m: f" -{m.group(1)} h{copy}_{m.group(2)}", line)
    if not re.search(r" -i \S", line):
        line = line.split(" ", 1)
        line = line[0] + f" -i {kyv}" + (" " + line[1] if len(line) > 1 else "")
    return line


def history_problems(tesk, area, kyv, names, commands, output, header, timeout):
    """Every check of the session that gave verdicts on its model, run in a
    fresh tesk with the session's options and the model read by the check
    itself, then at once again, then after a reset: the verdicts and
    refusals of the four runs must agree (the session's own only while it
    read no other model and stored no result that the check shows again)."""
    problems = []
    alike = True  # whether the session so far read only its model
    for i, (line, _) in enumerate(commands):
        if not HISTORY_CHECK.match(line) or not replayable(line, commands, i, area):
            continue
        other = re.search(r" -i (\S+)", line)
        if other and other.group(1) != kyv:
            continue
        alike = alike and session_models(kyv, commands, i)
        if not alike and not other:
            continue
        seg = segment_of(output, i)
        if seg is None:
            continue
        settings = [c for c, _ in commands[:i] if c.startswith(("set ", "unset "))]
        runs = [history_command(line, kyv, n) for n in range(3)]
        script = header + script_text(settings + runs[:2] + ["reset"] + settings + runs[2:], [])
        work = tempfile.mkdtemp(prefix="fuzzcmd-history-")
        try:
            prepare(area, work, names)
            _, fresh, fresh_timeout = run_tesk(tesk, work, script, False, timeout)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        if fresh_timeout:
            continue
        segs = [segment_of(fresh, len(settings)), segment_of(fresh, len(settings) + 1),
                segment_of(fresh, 2 * len(settings) + 3)]
        if any(s is None for s in segs) or HISTORY_SKIP.search(segs[0]):
            continue
        # Under tesk_make_warnings_errors the -i of a model already read
        # fails the second run.
        errors = [c for c in settings if re.match(r"(un)?set tesk_make_warnings_errors\b", c)]
        if errors and errors[-1].split()[-1] == "1":
            segs[1] = ""
            if "An kyv model has already been read" in seg:
                seg = None
        # A stored result shown again lists every property's verdict, where
        # -s printed the summary and the failures only; the cores of the
        # validation properties are computed once.
        summary = re.search(r" -s\b", line) is not None and line.startswith("tesk_check_refinement")
        cores = line.startswith("tesk_tighten")
        verdicts = lambda text: history_verdicts(text, summary, cores)
        first = verdicts(segs[0])
        for name, s in (("run again at once", segs[1]), ("run after a reset", segs[2])):
            if s and not HISTORY_SKIP.search(s) and verdicts(s) != first:
                problems.append(f"command {i} ({line}) gave {first} in a fresh tesk and "
                                f"{verdicts(s)} {name}")
        if alike and seg is not None and not HISTORY_SKIP.search(seg) and "stored result" not in seg \
                and (not REPLAYED_CHECK.match(line) or not stored_before(line, commands, i)) \
                and verdicts(seg) != first:
            problems.append(f"command {i} ({line}) gave {verdicts(seg)} in the session "
                            f"and {first} in a fresh tesk")
    return problems


def one_session(tesk, seed, keep, timeout):
    rng = random.Random(seed)
    area, kyvs = rng.choice(areas())
    kyv = rng.choice(kyvs)
    work = tempfile.mkdtemp(prefix=f"fuzzcmd-{seed}-")
    try:
        with open(os.path.join(area, kyv), errors="replace") as f:
            text = f.read()
        names = model_names(text)
        prepare(area, work, names)
        infinite = re.search(r"\b(integer|real|continuous)\b", text) is not None
        batch = rng.random() < 0.25
        session = Session(rng, work, session_files(work), kyv, names, batch)
        if CONTINUOUS_SHARE and rng.random() < CONTINUOUS_SHARE:
            session.continuous = True
            if rng.random() < (0.8 if kyv_is_timed(area) else 0.3):
                session.timed = rng.choice(["set", "header"])
        commands = session.generate(rng.randint(4, 14))
        discrete = "0" if session.continuous else rng.choice(["0", "1"])
        tail = tail_commands(kyv, discrete, infinite)
        script = script_text([c for c, _ in commands], tail)
        if session.continuous:
            if session.timed == "header":
                script = "#timed\n" + script
        elif rng.random() < 0.3:  # discrete time from the command line
            script = "#discrete\n" + script
        elif rng.random() < 0.05:
            script = "#timed\n" + script
        status, output, timed_out = run_tesk(tesk, work, script, batch, timeout)
        problems = []
        if timed_out:
            problems.append(f"timeout after {timeout} s")
        scanned = output
        for known in KNOWN:
            scanned = re.sub(known, "", scanned)
        for pattern in FINDING_PATTERNS:
            m = re.search(pattern, scanned)
            if m:
                line = scanned[max(0, scanned.rfind("\n", 0, m.start()) + 1):scanned.find("\n", m.end())]
                problems.append(f"output: {line.strip()[:200]}")
                break
        if not timed_out and not batch and f"{MARK} tail" not in output:
            problems.append("the script stopped before its tail")
        if not timed_out and status not in (0, 255 if batch else 0):
            problems.append(f"exit status {status}")
        for i, (line, written) in enumerate(commands):
            if not written:
                continue
            # The checks write their text results on the standard output and
            # ignore -o; only their XML documents go to the file.
            if re.match(r"tesk_(check|compute|tighten)", line) and not re.search(r"-f xml", line):
                continue
            if batch:
                # The standard output of a batch run is not interleaved with
                # the errors: only a script that ran to its end tells that
                # every command succeeded.
                if "aborting 'source" in output:
                    break
                seg = ""
            else:
                seg = segment_of(output, i)
            if seg is None:
                continue
            failed = re.search(r"[Ee]rror|ERROR|problem occur|usage:|[Uu]nknown|not |cannot|Warning|"
                               r"aborting|[Ii]nvalid|No |no |: line \d+: ", seg)
            path = os.path.join(work, written)
            if not failed and not (os.path.exists(path) and os.path.getsize(path) > 0):
                problems.append(f"command {i} ({line}) wrote no {written} and reported no error")
        problems += malformed_documents(work, commands, output, batch)
        if not timed_out and not batch and f"{MARK} tail" in output:
            fresh_work = tempfile.mkdtemp(prefix=f"fuzzcmd-{seed}-fresh-")
            try:
                copy_area(area, fresh_work)
                fresh_script = script_text([], tail)
                _, fresh, fresh_timeout = run_tesk(tesk, fresh_work, fresh_script, False, timeout)
                if not fresh_timeout and normalise_tail(fresh) != normalise_tail(output):
                    problems.append("the tail after reset differs from a fresh run")
                    if keep:
                        os.makedirs(os.path.join(keep, str(seed)), exist_ok=True)
                        with open(os.path.join(keep, str(seed), "fresh.out"), "w") as f:
                            f.write(fresh)
            finally:
                shutil.rmtree(fresh_work, ignore_errors=True)
        if rng.random() < VERDICT_SHARE:
            problems += verdict_problems(tesk, area, kyv, names, discrete, infinite, rng,
                                         min(timeout, 60), session.timed is not None)
        if not timed_out and not batch:
            header = script[:script.find("\n") + 1] if script.startswith("#") else ""
            problems += replay_failures(tesk, area, kyv, names, commands, output, header, timeout,
                                        rng)
            problems += replay_verdicts(tesk, area, kyv, names, commands, output, header, timeout,
                                        rng)
            # Drawn after the session's other draws, so that seeds keep
            # their sessions.
            if HISTORY_SHARE and rng.random() < HISTORY_SHARE:
                problems += history_problems(tesk, area, kyv, names, commands, output, header,
                                             timeout)
        if problems and keep:
            dest = os.path.join(keep, str(seed))
            os.makedirs(dest, exist_ok=True)
            with open(os.path.join(dest, "session.cmd"), "w") as f:
                f.write(script)
            with open(os.path.join(dest, "session.out"), "w") as f:
                f.write(output)
            with open(os.path.join(dest, "README"), "w") as f:
                f.write(f"area {area}\nmodel {kyv}\nbatch {batch}\nstatus {status}\n")
                f.write("\n".join(problems) + "\n")
        return seed, model_path(os.path.join(area, kyv)), len(commands), batch, problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("tesk")
    parser.add_argument("seed", type=int)
    parser.add_argument("count", type=int)
    parser.add_argument("jobs", type=int, nargs="?", default=1)
    parser.add_argument("--keep", default="fuzzcmd-findings")
    parser.add_argument("--timeout", type=float, default=150)
    parser.add_argument("--models", help="only the models whose path under tests/regress/tesk "
                        "matches this regular expression")
    parser.add_argument("--verdicts", type=float, default=0.3,
                        help="the share of sessions whose model's verdicts are compared between "
                        "engines and engine options")
    parser.add_argument("--continuous", type=float, default=0.0,
                        help="the share of sessions run in hybrid time, or in timed time (most "
                        "sessions over the timed models)")
    parser.add_argument("--recheck", action="store_true",
                        help="check the counterexamples of the verdict runs again on their traces")
    parser.add_argument("--refinement-flags", action="store_true",
                        help="compare the engines' refinement verdicts under -w, -j, -O and their "
                        "combinations too")
    parser.add_argument("--history", type=float, default=0.0,
                        help="the share of sessions whose checks are run again in a fresh tesk, "
                        "twice in a row and after a reset, their verdicts compared")
    args = parser.parse_args()
    global HISTORY_SHARE, MODEL_FILTER, VERDICT_SHARE, CONTINUOUS_SHARE, RECHECK, REFINEMENT_FLAGS
    MODEL_FILTER = args.models
    HISTORY_SHARE = args.history
    VERDICT_SHARE = args.verdicts
    CONTINUOUS_SHARE = args.continuous
    RECHECK = args.recheck
    if args.refinement_flags:
        REFINEMENT_FLAGS = ["", " -w", " -j", " -w -j", " -O", " -j -O"]
    tesk = os.path.abspath(args.tesk)
    keep = os.path.abspath(args.keep)
    findings = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(one_session, tesk, s, keep, args.timeout)
                   for s in range(args.seed, args.seed + args.count)]
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            seed, model, n, batch, problems = future.result()
            if done % 100 == 0:
                print(f"{done} sessions run, {findings} findings", flush=True)
            if problems:
                findings += 1
                print(f"seed {seed} {model} ({n} commands{', batch' if batch else ''}):", flush=True)
                for p in problems:
                    print(f"  {p}", flush=True)
    print(f"{args.count} sessions from seed {args.seed}: {findings} findings", flush=True)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
