# Several component types below one contract: the walks visit them in the
# order of the subcomponents (p, q, r, s; t is a second Pa), whatever the
# order of the refinement or of the type declarations, in every build.
tesk_check_refinement -i walk_order.kyv -C c -a bdd
echo "== leaf contracts across levels"
tesk_check_refinement -C c -a bdd -w -j
echo "== the tree"
tesk_check_refinement -a bdd -s
quit
