# An enumerated output connected to one of its values.
tesk_check_refinement -i enum_constant.kyv
quit
