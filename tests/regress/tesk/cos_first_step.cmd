# A refinement refuted at the first step by cos 0 = 1 answers NOT OK under
# IC3 and the automatic choice, in both time domains; it ran for ever.
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i cos_first_step.kyv -a ic3
reset
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i cos_first_step.kyv -a auto
reset
set counter_examples 0
set tesk_discrete_time 0
tesk_check_refinement -i cos_first_step.kyv -a ic3
reset
set counter_examples 0
set tesk_discrete_time 0
tesk_check_refinement -i cos_first_step.kyv -a auto
quit
