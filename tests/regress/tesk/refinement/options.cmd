echo "== summary only"
tesk_check_refinement -i chain_weak.kyv -s
reset
echo "== one contract"
tesk_check_refinement -i chain_ok.kyv -C c
reset
echo "== the system alone"
tesk_check_refinement -i twice.kyv -O
reset
echo "== from a subcomponent type"
tesk_check_refinement -i twice.kyv -c Pair
reset
echo "== every instance of a type in the whole architecture"
tesk_check_refinement -i twice.kyv -w
reset
echo "== leaf contracts in the whole architecture"
tesk_check_refinement -i twice.kyv -w -j
reset
echo "== leaf contracts without the whole architecture: a warning, then the check"
tesk_check_refinement -i chain_ok.kyv -j
reset
echo "== nested leaf contracts without the whole architecture: checked against the direct subcontracts"
tesk_check_refinement -i twice.kyv -j
reset
echo "== a bounded contract, then one that holds without an engine"
tesk_check_refinement -i bounded.kyv -s -a bmc -k 5
quit
