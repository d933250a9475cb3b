# The type error stops the analysis within its first region: the progress
# line is ended, and the prompt that reads the .in lines is not indented.
tesk_compute_fault_tree -i type_error.kyv
echo not reached
quit
