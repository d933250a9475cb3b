# Ports named like the stutter variable in a synchronous architecture are
# written by the instantiation and by the contract split, and the written
# copies keep the verdicts; such a port left unconnected is listed as any
# other.
set counter_examples 0
tesk_instantiate_parametric_arch -i user_stutter.kyv -p "n = 2" -o two.kyv
reset
tesk_check_refinement -i two.kyv
reset
_tesk_split_contracts -i two.kyv
reset
tesk_check_refinement -i tmp.kyv
reset
tesk_check_refinement -i user_stutter_unconnected.kyv
quit
