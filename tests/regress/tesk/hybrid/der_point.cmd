# Every hybrid engine: "either" and "slow" hold, "rising" and "jump" do not
# (BDD falls back to the default engine over the continuous port).
set counter_examples 0
tesk_check_consistency -i der_point.kyv
reset
tesk_check_refinement -i der_point.kyv
reset
tesk_check_refinement -i der_point.kyv -a ic3
reset
tesk_check_refinement -i der_point.kyv -a bmc
reset
tesk_check_refinement -i der_point.kyv -a bdd
quit
