# A system without refinement is a leaf: its monolithic check copies its
# implementation into the system file and checks it, agreeing with the
# compositional check (the good file copies the input one step later, as
# the contract asks; the bad one negates it).
tesk_check_composite_impl -i lone_contract.kyv -m lone_good_map.txt -R -M -s lone_sys.smv
!cmp lone_sys.smv lone_good.smv && echo the system file is the implementation
tesk_check_composite_impl -m lone_good_map.txt -R
tesk_check_composite_impl -m lone_bad_map.txt -R -M -s lone_sys.smv
tesk_check_composite_impl -m lone_bad_map.txt -R
quit
