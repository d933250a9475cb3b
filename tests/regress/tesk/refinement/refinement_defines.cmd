# Defines of a refinement read by its connections, constraint and
# validation properties: each time domain, per component and over the whole
# architecture, and the written system model that declares them. The
# whole-architecture validation runs bounded: the depth at which the
# default engine proves one of its properties differs between compilers.
set counter_examples 0
set tesk_discrete_time
tesk_check_refinement -i refinement_defines.kyv
reset
tesk_check_refinement -i refinement_defines.kyv -w -a ic3
reset
tesk_check_refinement -i refinement_defines.kyv -a bmc -k 3
reset
tesk_check_validation_prop -i refinement_defines.kyv -w -a bmc
reset
tesk_print_system_implementation -i refinement_defines.kyv -L
reset
tesk_check_param_refinement -i refinement_defines_param.kyv
reset
tesk_instantiate_parametric_arch -i refinement_defines_param.kyv -p "n = 3" -o three.kyv
reset
tesk_check_refinement -i three.kyv -w
reset
unset tesk_discrete_time
tesk_check_refinement -i refinement_defines.kyv
reset
tesk_check_refinement -i refinement_defines.kyv -w
reset
tesk_check_validation_prop -i refinement_defines.kyv
reset
set tesk_timed
tesk_check_refinement -i refinement_defines.kyv -w
quit
