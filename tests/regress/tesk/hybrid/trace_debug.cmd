tesk_check_refinement -i chain_weak.kyv
tesk_check_ltlspec_on_trace -p "TRUE" 1
tesk_check_ltlspec_on_trace -p "G req" 1
tesk_check_ltlspec_on_trace -p "G ack" 1
tesk_check_ltlspec_on_trace -p "F !r.o" 1
tesk_check_ltlspec_on_trace -p "G F r.o" 1
tesk_check_ltlspec_on_trace -p "X ack" 1
tesk_check_ltlspec_on_trace -i -p "X !ack" 1
tesk_check_ltlspec_on_trace 1
tesk_debug_property
quit
