# With korvu_stdout naming a file, all of the check's output goes there,
# also the counterexample its engine prints while the check silences the
# output; the screen gets only what comes after.
set korvu_stdout checked.txt
tesk_check_refinement -i chain_weak.kyv
set korvu_stdout -
echo "== checked.txt"
!cat checked.txt
quit
