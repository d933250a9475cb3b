# Events in timed time hold in discrete steps only, with every engine; the
# stuttering fairness makes an asynchronous liveness hold as its
# synchronous version does.
set counter_examples 0
tesk_check_refinement -i event_elapse.kyv
reset
set counter_examples 0
tesk_check_refinement -i event_elapse.kyv -a ic3
reset
set counter_examples 0
tesk_check_refinement -i event_elapse.kyv -a bmc
reset
set counter_examples 0
tesk_check_refinement -i event_pulse_sync.kyv
reset
set counter_examples 0
set tesk_async_fairness 1
tesk_check_refinement -i event_pulse.kyv
reset
set counter_examples 0
set tesk_async_fairness 1
tesk_check_refinement -i event_pulse.kyv -a bmc
quit
