# A remainder over an integer port in hybrid time: the BDD engine's
# abstraction meets it in the SMT encoder, which refuses it. The check fails
# with that message and the session goes on, as the other engines' do.
tesk_check_refinement -i bdd_mod_refused.kyv -a bdd
tesk_check_syntax -i bdd_mod_refused.kyv
quit
