echo "== against the component's contracts"
tesk_check_refinement -i async_leaf_next.kyv -w -s
reset
echo "== against the leaf contracts"
tesk_check_refinement -i async_leaf_next.kyv -w -j -s
reset
echo "== against the leaf contracts, IC3"
tesk_check_refinement -i async_leaf_next.kyv -w -j -s -a ic3
reset
echo "== the contract that holds, against the leaf contracts"
tesk_check_refinement -i async_leaf_next.kyv -w -j -C k2
quit
