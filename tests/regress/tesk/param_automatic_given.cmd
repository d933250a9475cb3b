set on_failure_script_quits 1
# Every parameter given: the given values are the one configuration.
tesk_instantiate_automatically_arch -i param_chain.kyv -p "n = 2"
reset
tesk_check_refinement -i instantiated_0.kyv
reset
# A model without parameters has nothing to choose: one copy of it.
tesk_instantiate_automatically_arch -i ok.kyv
reset
_tesk_print_info -i instantiated_0.kyv
quit
