# A frozen variable of the implementation is part of its state: a mode
# chosen at the start in which a TRUE input is refused is reachable, so
# Latch is not receptive under contract any, and is under calm, exactly as
# its twin whose mode is a state variable that keeps its value (the
# transitions were answered as if the mode could be chosen again at every
# step, and every contract passed). A frozen input (Gate's parameter) is
# the environment's choice, as before.
tesk_check_receptiveness -i latched.kyv -I latched_bool.smv -c Latch
tesk_check_receptiveness -I latched_bool_kept.smv -c Latch
tesk_check_receptiveness -I latched_int.smv -c Latch
tesk_check_receptiveness -I latched_int_kept.smv -c Latch
tesk_check_receptiveness -I latched_int_next.smv -c Latch
tesk_check_receptiveness -I gate_bool.smv -c Gate
tesk_check_receptiveness -I gate_int.smv -c Gate
quit
