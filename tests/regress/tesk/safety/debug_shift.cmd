# Over integer ports the failed implementation obligation is explained on
# its counterexample (x 0, a.o -1 and 0 by turns): the assumption holds,
# the guarantee fails, the subcontract's guarantee holds.
tesk_check_refinement -i trace_shift.kyv
tesk_debug_property -n 4
quit
