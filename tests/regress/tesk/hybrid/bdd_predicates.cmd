# Hybrid time, the BDD engine over many integer predicates: each keeps its
# truth while time passes. The verdicts are the default engine's.
tesk_check_refinement -i predicates.kyv
reset
tesk_check_refinement -i predicates.kyv -a bdd
reset
set counter_examples 0
tesk_check_refinement -i predicates_weak.kyv
reset
tesk_check_refinement -i predicates_weak.kyv -a bdd
quit
