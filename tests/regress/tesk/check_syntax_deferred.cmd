# A model instantiated before it is completed (tesk_check_syntax -Q, an
# instantiated parametric architecture) is type-checked by the next
# command, whose errors name the file and the lines of the formulas as the
# check of a full compilation does (bad_type_errors). The commands come
# from the standard input, so that each failure leaves the next to run.
