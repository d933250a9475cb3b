# An input of the user's named like the stutter variable is checked against
# the implementation as any other port: the implementation that reads it
# holds, the one that lacks it is refused.
set on_failure_script_quits 1
tesk_check_implementation -i user_stutter.kyv -I user_stutter_good.smv -c Relay
tesk_check_implementation -I user_stutter_missing.smv -c Relay
quit
