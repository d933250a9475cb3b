# Integer expressions connected to real ports, in hybrid time: the
# refinement with two engines and the validation properties with cores.
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i real_port_integer.kyv
reset
tesk_check_refinement -i real_port_integer.kyv -a bmc
reset
tesk_check_validation_prop -i real_port_integer.kyv -u
quit
