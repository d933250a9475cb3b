# A witness of a possibility over events, by every engine: its own formula
# holds on it, and no event holds for ever, as the check read them, by SAT
# and by SMT (-i). An engine may leave an event true on a step that lets
# time pass: shown so, F G e was satisfied on the trace.
tesk_check_validation_prop -i trace_event_elapse.kyv
tesk_check_ltlspec_on_trace -c system -p "G F (e & f[1])" 1
tesk_check_ltlspec_on_trace -c system -p "F G e" 1
tesk_check_ltlspec_on_trace -i -c system -p "F G e" 1
tesk_check_ltlspec_on_trace -c system -p "F G f[1]" 1
tesk_check_ltlspec_on_trace -i -c system -p "F G f[1]" 1
reset
tesk_check_validation_prop -i trace_event_elapse.kyv -a bdd
tesk_check_ltlspec_on_trace -c system -p "G F (e & f[1])" 1
tesk_check_ltlspec_on_trace -c system -p "F G e" 1
tesk_check_ltlspec_on_trace -i -c system -p "F G e" 1
tesk_check_ltlspec_on_trace -c system -p "F G f[1]" 1
tesk_check_ltlspec_on_trace -i -c system -p "F G f[1]" 1
reset
tesk_check_validation_prop -i trace_event_elapse.kyv -a bmc
tesk_check_ltlspec_on_trace -c system -p "G F (e & f[1])" 1
tesk_check_ltlspec_on_trace -c system -p "F G e" 1
tesk_check_ltlspec_on_trace -i -c system -p "F G e" 1
tesk_check_ltlspec_on_trace -c system -p "F G f[1]" 1
tesk_check_ltlspec_on_trace -i -c system -p "F G f[1]" 1
reset
tesk_check_validation_prop -i trace_event_elapse.kyv -a ic3
tesk_check_ltlspec_on_trace -c system -p "G F (e & f[1])" 1
tesk_check_ltlspec_on_trace -c system -p "F G e" 1
tesk_check_ltlspec_on_trace -i -c system -p "F G e" 1
tesk_check_ltlspec_on_trace -c system -p "F G f[1]" 1
tesk_check_ltlspec_on_trace -i -c system -p "F G f[1]" 1
reset
quit
