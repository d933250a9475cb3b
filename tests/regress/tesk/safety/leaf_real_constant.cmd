# A leaf contract with a real constant: bounded model checking runs over the
# SMT encoding. By construction h stays TRUE with no fault, so "high" holds,
# and the stuck mode sets it FALSE one step later, so the one fault breaks
# k.high and top ("always b", b := k.h); the same tree as with h in place
# of the constant. The other engines cannot read the constant: the analysis
# is refused before it begins.
set on_failure_script_quits 1
tesk_compute_fault_tree -a bmc -k 3 -i real_constant_leaf.kyv -m real_constant_leaf.map -x real_constant_stuck.xml
tesk_compute_fault_tree -m real_constant_leaf.map -x real_constant_stuck.xml
quit
