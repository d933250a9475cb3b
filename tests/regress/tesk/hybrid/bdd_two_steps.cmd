# An integer port related across two steps: the default engine proves the
# refinement, the BDD engine refuses it (its abstraction of theory
# predicates reads each step alone, so it would find a counterexample no
# trace has).
set on_failure_script_quits 1
tesk_check_refinement -i two_steps.kyv
reset
tesk_check_refinement -i two_steps.kyv -a bdd
quit
