set on_failure_script_quits 1
echo before
source failing.txt
echo not reached
