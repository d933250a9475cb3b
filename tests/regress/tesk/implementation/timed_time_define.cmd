# Defines that read the time. The first relay answers exactly 2 time units
# after it latches a request, but only once time has passed 3: a request at
# time 0 goes unanswered within 2, while from time 3 on every request is
# answered within 2. The second answers only from its first discrete step
# after time 3, the define guarding its transition (this stopped the
# program before).
set on_failure_script_quits 1
tesk_check_implementation -i time_define.kyv -I time_define_output.smv -c system
tesk_check_implementation -I time_define_output.smv -c system -a bmc
tesk_check_implementation -I time_define_trans.smv -c system -C within2
tesk_check_implementation -I time_define_trans.smv -c system -C within2 -a bmc
quit
