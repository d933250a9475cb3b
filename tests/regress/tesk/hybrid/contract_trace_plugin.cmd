# A contract trace plugin chosen as the default is not among the plugins of
# the sub-environments that discretize the hybrid model: copying the options
# into each of them printed "Plugin 9 is not currently available" three
# times per obligation. The verdicts and the trace are as without it (the
# verdicts are explained in the fixture).
set default_trace_plugin 9
tesk_check_refinement -i elapse_interval.kyv -w
quit
