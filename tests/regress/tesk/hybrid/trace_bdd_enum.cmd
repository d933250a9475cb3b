tesk_check_refinement -i stage_enum.kyv -a bdd
tesk_check_ltlspec_on_trace -p "G m != hi" 1
tesk_check_ltlspec_on_trace -p "G n < 2" 1
tesk_check_ltlspec_on_trace -i -p "F s.o = 0" 1
tesk_check_ltlspec_on_trace -i -p "F n = 2" 1
quit
