# The new map is named after the given one up to its first ".": a name
# without one is refused.
set on_failure_script_quits 1
_tesk_generate_miter -i miter.kyv -m miterdotless
quit
