# In hybrid time an implementation is read by the hybrid layer, which makes
# no flat model for the anonymizer's writer: the command wrote the kyv copy
# and then crashed on the first mapped implementation. It refuses them, and
# the model it built is checked afterwards as usual. The commands come from
# the standard input, so that the failure leaves the next command to run.
