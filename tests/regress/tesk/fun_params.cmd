# A function parameter of the system passed to its subcomponent: the
# sub's guarantee over the same application refines the system's; one over
# another argument, or over a function of its own left unconnected, does
# not (both functions are free). Counterexamples are not shown: their
# values are the engine's choice.
set counter_examples 0
tesk_check_refinement -i fun_same.kyv
reset
tesk_check_refinement -i fun_other_argument.kyv
reset
tesk_check_refinement -i fun_unconnected.kyv
quit
