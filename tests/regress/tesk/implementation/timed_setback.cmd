# Clocks that a discrete step counts down or sets back may end a loop lower
# than they started it, and the loop taken again sees them lower still: o
# comes back on every run of these models, and none may be refuted.
# Counted down, the clock must repeat along a loop (bmc finds no loop); set
# back and compared against the variable y, too, whether the contract reads
# the comparison through a define or the transitions do (ic3 proves it).
set on_failure_script_quits 1
tesk_check_implementation -i setback.kyv -I setback_down.smv -c system -a bmc
tesk_check_implementation -I setback_bound.smv -c system
tesk_check_implementation -I setback_trans.smv -c system
quit
