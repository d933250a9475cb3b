# With the cone of influence on, the hybrid checks run on the model that the
# hybrid layer translated, which has no flat hierarchy to compute a cone
# over: they check it whole, with the verdicts they give without the cone
# (the tank refines; the weak tank, which may reach 6, does not).
set cone_of_influence 1
tesk_check_refinement -i tank.kyv
reset
tesk_check_refinement -i tank_weak.kyv
quit
