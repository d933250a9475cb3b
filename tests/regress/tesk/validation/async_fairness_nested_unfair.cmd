# The obligations of w stored with w's stuttering fairness are read on the
# witness of starve, an unfair run (p stutters for ever from its second
# step), while the option is still set: the trace is read as it is, and the
# obligation, proved under the fairness, is not refuted by it.
tesk_check_validation_prop -i async_fairness_nested.kyv -c Wrap -P starve -w -s
set tesk_async_fairness 1
tesk_check_refinement -w -s
tesk_check_ltlspec_on_trace -P w.live_imp -l 2 1
quit
