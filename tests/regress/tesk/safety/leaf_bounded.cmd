# Leaf relays with a stuck-at library under bounded model checking: each
# stuck mode breaks its relay (as with BDDs), and the relay that works was
# checked only within the bound, which the leaf's lines say.
tesk_compute_fault_tree -a bmc -k 3 -i series.kyv -m relays.map -x stuck.xml
quit
