# Leaf implementations are SMV models of discrete time: in hybrid time the
# fault tree over their fault modes is refused, whatever the models.
set on_failure_script_quits 1
tesk_compute_fault_tree -a bdd -i series.kyv -m relays.map -x stuck.xml
echo not reached
quit
