# An interface define the implementation leaves out is named.
set on_failure_script_quits 1
tesk_check_implementation -i relay_define.kyv -I good.smv -c Relay
quit
