# An index naming a parameter in a formula of the refinement's behaviour
# (INIT, INVAR, TRANS) takes the parameter's value, as the constraint's
# does, in the parametric refinement check and in the written instance: it
# was left as written, so that the check failed on "system_inst.r[n - 2].outp"
# undefined, and an instance (of a constraint or an assertion of the
# refinement too) named r[3 - 2].outp, which it does not declare.
# The verdicts hold by construction (param_behaviour_index.tpl): each
# formula makes the refinement hold for n = 3 and leaves it failing for
# n = 2, as the constraint does, and as the written instances show. A
# behaviour that bounds the paths also bounds the values the check reports
# as failing: n = 3 was once reported to fail too. The commands come from
# the standard input, so that each failure leaves the next command to run.
