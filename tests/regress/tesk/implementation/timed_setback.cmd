# Clocks that a discrete step counts down or sets back may end a loop lower
# than they started it, and the loop taken again sees them lower still: o
# comes back on every run of both models, and neither may be refuted.
# Counted down, the clock must repeat along a loop (bmc finds no loop); set
# back and compared against the variable y, too (ic3 proves the contract).
set on_failure_script_quits 1
tesk_check_implementation -i setback.kyv -I setback_down.smv -c system -a bmc
tesk_check_implementation -I setback_bound.smv -c system
quit
