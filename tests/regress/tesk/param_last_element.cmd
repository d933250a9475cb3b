# A connection whose left index is a parametric expression reaches only the
# element it names: the refinement fails for n = 1 alone.
tesk_check_param_refinement -i param_last_element.kyv
quit
