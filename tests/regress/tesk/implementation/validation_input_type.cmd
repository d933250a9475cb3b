# A formula given with -p went to the encoders untyped: "G x" over an
# integer port stopped there with an internal error. It is typed as the
# component's own formulas are and refused with the type error; a well
# typed one is checked afterwards as usual. The commands come from the
# standard input, so that the failure leaves the next command to run.
