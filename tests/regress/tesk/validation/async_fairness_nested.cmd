# Over the whole architecture the obligations of the nested composition w
# are checked in a model that assumes w's stuttering fairness (its JUSTICE
# constraints), and are kept with that fairness: the trace in which p
# stutters for ever from its second step does not refute w.live_imp, which
# was proved under it, also once the option is unset and the trace is read
# against the obligation alone. The witness is found before the fairness is
# set: a validation question under the fairness has none.
tesk_check_validation_prop -i async_fairness_nested.kyv -c Wrap -P starve -w -s
set tesk_async_fairness 1
tesk_check_refinement -w -s
set tesk_async_fairness 0
tesk_check_ltlspec_on_trace -P w.live_imp -l 2 1
quit
