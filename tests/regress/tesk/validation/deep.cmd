# A property over a sub-subcomponent's port is checked on the whole
# architecture: the -w warning, then verdicts named in the system
# instance's context.
tesk_check_validation_prop -i deep.kyv -s
quit
