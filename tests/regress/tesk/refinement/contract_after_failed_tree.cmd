# k1 fails in the tree check and k2 holds. A check of k2 alone then sums up
# the verdicts it shows, as in a fresh session, with and without -s; k1's
# failure stays in the stored result, which the reprint shows.
set counter_examples 0
tesk_check_refinement -i one_fails.kyv
echo "== k2 alone"
tesk_check_refinement -C k2
echo "== k2 alone, summarised"
tesk_check_refinement -C k2 -s
echo "== the stored result"
tesk_check_refinement
quit
