set on_failure_script_quits 1
tesk_check_validation_prop -i val.kyv -s
tesk_show_traces -t
tesk_show_traces -a
tesk_show_property -q
quit
