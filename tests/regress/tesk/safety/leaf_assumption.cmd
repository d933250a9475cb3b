# A leaf whose implementation meets its guarantee only under its assumption
# (always inp, and outp := inp): it fails by its fault mode alone, not
# whenever its input may drop.
tesk_compute_fault_tree -i environment.kyv -m relays.map -x stuck.xml
quit
