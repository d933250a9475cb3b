# The obligation files name the specification's file in their header, both
# when the command reads it and when it takes the one built already.
tesk_print_proof_obligations -i chain_weak.kyv -o direct
!head -1 direct_1.smv
tesk_print_proof_obligations -o built
!head -1 built_1.smv
quit
