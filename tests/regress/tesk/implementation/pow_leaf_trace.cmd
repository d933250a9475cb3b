# The counterexample of a hybrid leaf whose definition is a power at the
# largest constant exponent (pow_leaf_limit.zemo) names that definition
# with no warning: the table the trace was carried over to had no checker
# for the power, and printing the trace warned of it. The contract fails
# by construction (o grows by an input nothing bounds); the trace's values
# are the engine's choice and stay in the files.
tesk_check_implementation -i pow_leaf_still.kyv -I pow_leaf_limit.zemo -c Adder -C still -f xml_no_text -o pow_trace.xml
tesk_show_traces -o pow_trace.txt 1
!grep -c "<counter-example" pow_trace.xml
!grep -q 'variable="Adder_inst.up"' pow_trace.xml && echo "up is in the trace"
quit
