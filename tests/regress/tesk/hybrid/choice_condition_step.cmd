# Only "bare_and", "choice_and", "bare_value", "choice_value" and
# "branch_only" are inconsistent; in the refinement only "kept" fails,
# with either engine.
tesk_check_consistency -i choice_condition_step.kyv
reset
set counter_examples 0
tesk_check_refinement -i choice_condition_step_bdd.kyv
reset
tesk_check_refinement -i choice_condition_step_bdd.kyv -a bdd
quit
