# A consistency or a possibility holds on a trace that satisfies its
# formulas, as on the witness its check files with it: cons (Wrap's
# guarantee alone) holds on the witnesses of busy and idle, which satisfy
# the guarantee too; busy (always e & o) fails on idle's witness (always
# !e) and idle on busy's.
tesk_check_validation_prop -i trace_wrap.kyv -s
tesk_check_ltlspec_on_trace -P Wrap.cons 2
tesk_check_ltlspec_on_trace -P Wrap.cons 3
tesk_check_ltlspec_on_trace -P Wrap.busy 3
tesk_check_ltlspec_on_trace -P Wrap.idle 2
# Over the whole architecture busy has a witness in each instance of Wrap,
# which the traces are noted for: Wrap's properties and the formulas given
# for it are read in the instance of each witness, where e is x in w1 and
# !x in w2 (either is always true on its witness).
reset
tesk_check_validation_prop -i trace_wrap.kyv -w -s -c Wrap -P busy
tesk_check_ltlspec_on_trace -c Wrap -p "G e" 1
tesk_check_ltlspec_on_trace -c Wrap -p "G e" 2
tesk_check_ltlspec_on_trace -c Wrap -p "F !o" 2
tesk_check_ltlspec_on_trace -P Wrap.busy 1
tesk_check_ltlspec_on_trace -P Wrap.k.GUARANTEE 2
# Each counterexample of Wrap's refinement in an instance refutes Wrap's
# guarantee there.
tesk_check_refinement -w -s
tesk_check_ltlspec_on_trace -P Wrap.k.GUARANTEE 3
tesk_check_ltlspec_on_trace -P Wrap.k.GUARANTEE 4
tesk_show_property -r
quit
