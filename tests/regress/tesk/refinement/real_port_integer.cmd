# Integer expressions connected to real ports, in discrete time: the
# refinement with two engines and the monolithic implementation built
# from SMV leaves.
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i real_port_integer.kyv -a ic3
reset
tesk_check_refinement -i real_port_integer.kyv -a bmc
reset
tesk_check_composite_impl -i real_port_integer.kyv -m real_port_integer_map.txt -M -R -s sys.smv -a ic3
quit
