# A miter needs the map of the leaf implementations.
set on_failure_script_quits 1
_tesk_generate_miter -i miter.kyv -o out.kyv
quit
