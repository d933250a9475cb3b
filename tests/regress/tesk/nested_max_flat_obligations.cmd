# The proof obligations of contracts over forty nested max and min are
# written in discrete time at once: the flat writer's sharing of common
# subexpressions rebuilt each node once per path through the operands that
# each max and min repeat (twenty-four deep took most of a second optimised, each
# level doubling it; thirty-two did not end).
tesk_print_proof_obligations -i nested_max_whole.kyv
!cat nested_max_whole.kyv_system_holds_i.smv nested_max_whole.kyv_system_fails_i.smv
quit
