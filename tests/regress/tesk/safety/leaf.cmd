# Leaf relays with a stuck-at library: the fault-mode predicates are the basic faults.
tesk_compute_fault_tree -i series.kyv -m relays.map -x stuck.xml
quit
