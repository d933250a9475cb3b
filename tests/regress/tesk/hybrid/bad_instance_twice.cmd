# A hybrid leaf with an instance declared twice is refused as a model error;
# declaring the instance's clock a second time was an internal error.
set on_failure_script_quits 1
tesk_check_implementation -i tank_impl.kyv -I tank_twice.zemo -c Tank -k 2
echo not reached
quit
