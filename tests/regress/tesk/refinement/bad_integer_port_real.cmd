# Real expressions connected to integer ports are type errors (hybrid
# time, where continuous ports are allowed).
set on_failure_script_quits 1
tesk_check_refinement -i bad_integer_port_real.kyv
echo not reached
quit
