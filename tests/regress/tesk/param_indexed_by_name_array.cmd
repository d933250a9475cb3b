# As param_indexed_by_name, for the elements of an array of parametric
# size, whose type was not asked for the contract at all.
tesk_check_param_refinement -i param_indexed_by_name_array.kyv
quit
