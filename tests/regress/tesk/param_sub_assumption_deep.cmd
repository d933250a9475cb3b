# The parameter values that a type two or three levels down refuses are
# named in the system's parameter n, with the path to that type, and kept
# out of the check's regions (the OK region states them in n) as out of
# the automatic instantiation. The table below the check and instantiation
# of param_sub_assumption_deep instantiates each n explicitly: n = 0, 1, 3
# and 6 are refused, and the checks of the others agree with the regions
# (verdicts from the comment of the specification). The three-level
# param_sub_assumption_deeper is instantiated for n = 2 and 3 only, and
# both instances hold. In param_sub_assumption_free a subcomponent's own
# parameter decides what a type below it refuses: the values refused with
# only some of its values are named with them, and the path is the
# subcomponent's type where the refusals differ from one value to the
# other; the check and the instantiation keep the one configuration left.
# The commands come on the standard input
# (param_sub_assumption_deep.in), so that a refused instantiation does not
# end the table.
