# A trace is read as it is, whatever fairness the model assumes at the time
# of the check. The witness of starve, found before stuttering fairness is
# set, is an unfair run (one of w's pulses stutters for ever); with the
# option then set each formula still gets its answer on it, known from the
# witness itself: w.e, that is w.p.e, never holds.
tesk_check_validation_prop -i async_fairness_unfair_trace.kyv -c system -P starve -w -s
set tesk_async_fairness 1
tesk_check_ltlspec_on_trace -n 0 1
tesk_check_ltlspec_on_trace -n 1 1
tesk_check_ltlspec_on_trace -c system -p "G !w.p.e" 1
tesk_check_ltlspec_on_trace -c system -p "F w.p.e" 1
quit
