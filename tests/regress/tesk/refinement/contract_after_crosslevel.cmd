# A contract check checks the refined contracts below it again and records
# every obligation's new verdict in the stored result: the cross-level ones
# under the instances' names, beside the component's own verdicts, which
# keep the stored result whole for the reprint at the end.
tesk_check_refinement -i nested_weak.kyv -a bmc -k 1
echo "== the system's contract with BDDs: Mid's again too"
tesk_check_refinement -C c -a bdd
echo "== Mid's contract across levels, bounded"
tesk_check_refinement -C m -c Mid -w -a bmc -k 1
echo "== again with BDDs: its own verdicts and trace"
tesk_check_refinement -C m -c Mid -w -a bdd
echo "== the stored result"
tesk_check_refinement
quit
