# k-zeno in discrete time needs a time port: without -t the command says
# so, as the refinement check does, and reads no missing name.
set on_failure_script_quits 1
tesk_check_implementation -i relay.kyv -I good.smv -c Relay -a kzeno
echo not reached
quit
