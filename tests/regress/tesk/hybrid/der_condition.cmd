# The failing check aborts the script; the prompt then reads the .in lines,
# which show that the document holds the begun result and is well formed.
tesk_check_refinement -i der_condition.kyv -f xml -o der_condition.xml
echo not reached
quit
