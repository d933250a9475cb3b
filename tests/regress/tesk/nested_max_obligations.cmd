# The proof obligations of a refinement over forty nested max and min in
# connections are written in hybrid time at once: the rewriting into the
# HRELTL reader's syntax meets each shared node once, where it followed
# every path through the operands that each max and min repeat.
tesk_print_proof_obligations -i nested_max_refinement.kyv
!cat nested_max_refinement.kyv_system_holds_i.hreltl nested_max_refinement.kyv_system_fails_i.hreltl
quit
