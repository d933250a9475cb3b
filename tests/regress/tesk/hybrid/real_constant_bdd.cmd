# A constant such as 0.5 in a contract keeps the BDD engine out.
set counter_examples 0
tesk_check_refinement -i real_constant_bdd.kyv -a bdd
quit
