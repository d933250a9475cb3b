# Questions asked with -p all take the same name, and the component keeps
# only the last one asked: each entry of the database must still be
# debugged with its own premises and assertion, on its own trace. The
# witness of the possibility satisfies its premise and "in the future x";
# the counterexample of the entailment satisfies both premises and fails
# "always !x".
tesk_check_validation_prop -i debug_input_questions.kyv -c Tank -T possibility -r "k.GUARANTEE" -p "in the future x"
tesk_check_validation_prop -c Tank -T entailment -r "k.GUARANTEE,k.ASSUMPTION" -p "always !x"
tesk_debug_property -n 2
tesk_debug_property -n 3
tesk_debug_property -n 2 -s
quit
