# The same cores in the instance context, over the architecture's model.
tesk_check_validation_prop -i negated.kyv -u -w
quit
