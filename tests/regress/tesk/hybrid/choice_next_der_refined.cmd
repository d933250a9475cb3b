# "c" is refined, "c2" is not. The bound leaves room for the frames the
# proof of "c" takes with either grouping.
set counter_examples 0
tesk_check_refinement -i choice_next_der_refined.kyv -k 30
quit
