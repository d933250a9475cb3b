# Discrete leaves in a hybrid system: the guard's implementations have no
# continuous variable. The tank keeps below 10 (c holds) and the guard of
# mixed_leaves_guard.zemo holds on for ever (a holds); the guard of
# mixed_leaves_flip.smv, in the discrete layout, drops on at its first
# discrete step (a fails). The leaf checks and the monolithic check agree,
# all verdicts by construction. A model written for timed time is refused
# at its first line.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_composite_impl -i mixed_leaves.kyv -m mixed_leaves_map.txt
tesk_check_composite_impl -m mixed_leaves_map.txt -R -M -s sys.zemo
tesk_check_composite_impl -m mixed_leaves_flip.txt -R
tesk_check_composite_impl -m mixed_leaves_flip.txt -R -M -s sys.zemo
tesk_check_composite_impl -m mixed_leaves_timed.txt -R
quit
