# Integer expressions connected to real ports, in timed time: the
# refinement with two engines and the validation properties over the
# whole architecture.
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i real_port_integer.kyv
reset
tesk_check_refinement -i real_port_integer.kyv -a bmc
reset
tesk_check_validation_prop -i real_port_integer.kyv -w
quit
