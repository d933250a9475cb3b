# An implementation without the "__CIL__" module is refused and nothing is
# written.
set on_failure_script_quits 1
_tesk_generate_miter -i miter.kyv -m miter_nocil.map -o out.kyv
quit
