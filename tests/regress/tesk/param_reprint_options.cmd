# A second check without -C shows the stored result as it is: options that
# would have changed the check are named as not applied.
tesk_check_param_refinement -i param_chain.kyv
echo "== -c Inv -O: the stored result"
tesk_check_param_refinement -c Inv -O
quit
