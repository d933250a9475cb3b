set on_failure_script_quits 1
help -p _tesk_print_info
quit
