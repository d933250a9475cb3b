set counter_examples 0
tesk_check_validation_prop -i der_define_entail.kyv
reset
set counter_examples 0
tesk_check_validation_prop -i der_define_entail.kyv -a ic3
quit
