# With the XML trace dumper as the default plugin, the fault tree's
# satisfiability questions print their traces into a silenced stream, which
# has no file: the traces are dropped and the fault tree is computed (the
# toggle's failure alone makes the system fail).
set default_trace_plugin 4
tesk_compute_fault_tree -i async.kyv -C pass -k 3 -a ic3
quit
