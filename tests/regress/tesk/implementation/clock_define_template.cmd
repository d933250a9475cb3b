# The template of a timed leaf with a define holding an event clock reads
# back, and filled with a behaviour it is checked: one whose output always
# holds meets the guarantee, one whose output never holds does not. The
# verdicts must be those the twin with the define written out gives.
set on_failure_script_quits 1
set counter_examples 0
set bmc_length 30
tesk_print_implementation_template -i clock_define_template.kyv
!grep -c time_until system.smv
!sed 's/^\( *\)outp : boolean;/&\n\1INIT outp\n\1TRANS next(outp)/' system.smv > answers.smv
!sed 's/^\( *\)outp : boolean;/&\n\1INIT !outp\n\1TRANS !next(outp)/' system.smv > silent.smv
tesk_check_implementation -I system.smv -c system
tesk_check_implementation -I answers.smv -c system
tesk_check_implementation -I answers.smv -c system -a bmc
tesk_check_implementation -I silent.smv -c system
tesk_check_implementation -I silent.smv -c system -a bmc
reset
tesk_check_implementation -i clock_define_template_expanded.kyv -I answers.smv -c system
tesk_check_implementation -I answers.smv -c system -a bmc
tesk_check_implementation -I silent.smv -c system
tesk_check_implementation -I silent.smv -c system -a bmc
quit
