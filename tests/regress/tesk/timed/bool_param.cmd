# A Boolean parameter beside the numbers: every engine of timed time
# checks the refinement (the default one stopped with an internal error on
# a bound compared with the Boolean) and the possibility.
tesk_check_refinement -i bool_param.kyv
reset
tesk_check_refinement -i bool_param.kyv -a auto
reset
tesk_check_validation_prop -i bool_param.kyv
quit
