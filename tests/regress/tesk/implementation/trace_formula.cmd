# Formulas on the counterexamples of the three engines against the relay
# that inverts its input: each trace keeps i up and o down, so "G !o" and
# "G i" hold and "F o" fails, by SAT and by SMT (-i). The bounded check's
# trace was refused as of another language: its loop selector had come
# with it from the check's environment.
tesk_check_implementation -i relay.kyv -I bad.smv -c Relay -a bmc -k 5
tesk_check_implementation -I bad.smv -c Relay -a bdd
tesk_check_implementation -I bad.smv -c Relay -a ic3
tesk_check_ltlspec_on_trace -c Relay -p "G !o" 1
tesk_check_ltlspec_on_trace -c Relay -p "G i" 1
tesk_check_ltlspec_on_trace -c Relay -p "F o" 1
tesk_check_ltlspec_on_trace -i -c Relay -p "F o" 1
tesk_check_ltlspec_on_trace -c Relay -p "G !o" 2
tesk_check_ltlspec_on_trace -c Relay -p "F o" 2
tesk_check_ltlspec_on_trace -c Relay -p "G !o" 3
tesk_check_ltlspec_on_trace -c Relay -p "F o" 3
quit
