# Non-linear leaves (commands in nonlinear.in): ic3 and auto prove liveness
# over products of variables as over products with a constant factor.
