# A contract trace plugin chosen as the default is not among the plugins of
# the discretized environment of the untimed model: copying the options into
# it printed "Plugin 9 is not currently available" inside the check's line.
set default_trace_plugin 9
tesk_check_refinement -i relay.kyv
quit
