# Both counterexamples of the weak pipeline refute both failed obligations: a
# proof obligation asked of a trace is not satisfied there whether the
# refinement check filed the trace (its own counterexample) or the trace is
# checked anew (the other one), and the record says so again; the obligation
# that holds is satisfied. An environment obligation is found by the name the
# property list prints.
tesk_check_refinement -i trace_pipeline.kyv
tesk_check_ltlspec_on_trace -l 1 -n 6 2
tesk_check_ltlspec_on_trace -l 1 -n 6 2
tesk_check_ltlspec_on_trace -l 3 -n 6 1
tesk_check_ltlspec_on_trace -l 3 -P system.responsive_env_arbiter.serve 1
tesk_check_ltlspec_on_trace -l 3 -n 7 1
tesk_show_property -r
quit
