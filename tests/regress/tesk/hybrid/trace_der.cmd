tesk_check_refinement -i tank_weak.kyv
tesk_check_ltlspec_on_trace -p "G t.x <= 6" 1
tesk_check_ltlspec_on_trace 1
tesk_debug_property
quit
