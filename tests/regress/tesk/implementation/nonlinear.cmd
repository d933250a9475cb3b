# A non-linear leaf (commands in nonlinear.in): ic3 proves no liveness
# over products of variables and says so; auto takes bmc instead, and ic3 again where every product has a constant factor.
