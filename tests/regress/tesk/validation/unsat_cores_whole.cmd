# -w: the cores of each unsatisfiable property in each context its
# component type is instantiated in, over the architecture's model.
tesk_check_validation_prop -i val.kyv -u -w
quit
