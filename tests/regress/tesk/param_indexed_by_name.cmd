# A refinement by the bare name of an indexed contract is refused by the
# parametric check as by the check of every configuration; it was decided,
# its environment NOT OK.
tesk_check_param_refinement -i param_indexed_by_name.kyv
quit
