# The system over forty nested max and min with pi in a connection is
# written in hybrid time at once, pi as the keyword zemo reads: the
# writer's rewriting of pi followed every path through the operands that
# each max and min repeat (twenty-four deep took 3 s optimised, each level
# doubling it; forty did not end).
tesk_print_system_implementation -i nested_max_pi.kyv
quit
