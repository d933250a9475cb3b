set on_failure_script_quits 1
tesk_check_consistency -i consistent.kyv
tesk_check_consistency
tesk_check_consistency
tesk_check_consistency
tesk_check_consistency
tesk_show_traces -t
tesk_show_traces 1
tesk_show_traces 10
tesk_show_traces -a -o all.txt
echo every trace printed
quit
