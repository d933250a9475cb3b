set on_failure_script_quits 1
# The architecture of a hybrid specification has flows the cores would
# not see.
tesk_check_validation_prop -i twice.kyv -w -u
echo not reached
quit
