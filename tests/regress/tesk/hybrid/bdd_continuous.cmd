# The BDD engine cannot follow a continuous port: the check warns and runs
# the default engine instead, with its verdict on the tank (see tank.cmd).
tesk_check_refinement -i tank.kyv -a bdd
quit
