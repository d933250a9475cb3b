# In hybrid time a problem is a network whose main node declares no
# continuous variable and is no process, so the old SMV format still puts
# the component's module under "main" as an instance there: the leaf and
# interface problems and a composite with a continuous input run, with the
# verdicts of the current format (consistency's guarantee contradicts
# itself; continuous_input refines; chain_weak's implementation fails), and
# formulas checked on a trace are read over the same names.
set on_failure_script_quits 1
set tesk_old_smv_format 1
tesk_check_consistency -i consistency.kyv
reset
tesk_check_refinement -i continuous_input.kyv
reset
tesk_check_refinement -i chain_weak.kyv -s
tesk_check_ltlspec_on_trace -p "G req" 1
tesk_check_ltlspec_on_trace -p "F !r.o" 1
quit
