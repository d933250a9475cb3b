# Integer ports: the assumption G z is not needed and x > 2 may be weakened
# to x >= 2 (y = x stays positive): two minimal solutions.
tesk_tighten_contract_refinement -i ports.kyv -C c
quit
