# The template of a timed leaf whose guarantees bound until and since only
# from below reads back: its free output breaks both.
set on_failure_script_quits 1
set counter_examples 0
tesk_print_implementation_template -i until_template.kyv
!grep "LTLSPEC" system.smv
tesk_check_implementation -I system.smv -c system
quit
