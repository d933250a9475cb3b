# In hybrid time an array input connected one element at a time is checked
# as in the other domains: "follows" holds, "unswapped" fails, under the
# default engine, IC3 and BMC.
tesk_check_refinement -i array_elementwise.kyv
reset
tesk_check_refinement -i array_elementwise.kyv -a ic3
reset
tesk_check_refinement -i array_elementwise.kyv -a bmc
quit
