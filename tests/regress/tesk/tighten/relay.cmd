# Top-down, the relay's guarantee G (outp <-> inp) is weakened to the one
# direction the system's guarantee needs, and the system's assumption G x
# is kept (without it y may be false); bottom-up nothing is strengthened.
tesk_check_refinement -i relay.kyv
tesk_tighten_contract_refinement -C c
tesk_tighten_contract_refinement -C c -g s
quit
