tesk_check_refinement -i chain_weak.kyv
echo "== again, other options: the stored result"
tesk_check_refinement -a bmc -k 3 -w
echo "== again with -s: the stored result as it is"
tesk_check_refinement -s
reset
echo "== after reset: checked again"
tesk_check_refinement -i chain_weak.kyv -a bmc -k 10
quit
