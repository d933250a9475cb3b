# Mid's own verdicts are bounded, its cross-level one fails: the reprint
# shows the failure its summary counts.
tesk_check_refinement -i nested_weak.kyv -a bmc -k 1
tesk_check_refinement -C m -c Mid -w -a bdd
echo "== the stored result"
tesk_check_refinement
reset
echo "== the system's contract against the leaves: their verdicts are shown too"
tesk_check_refinement -i nested_weak.kyv -a bmc -k 1
tesk_check_refinement -C c -w -j -a bdd
echo "== the stored result"
tesk_check_refinement
quit
