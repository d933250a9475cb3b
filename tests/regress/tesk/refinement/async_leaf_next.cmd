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
reset
echo "== one level down, against the component's contracts"
tesk_check_refinement -i async_leaf_next_nested.kyv -w -s
reset
echo "== one level down, M against the leaf contracts"
tesk_check_refinement -i async_leaf_next_nested.kyv -w -j -s -c M
quit
