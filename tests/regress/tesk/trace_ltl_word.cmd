# Every run of the refinement has a.o = x + 1 at each step: on the
# counterexample the first formula holds and the second fails, by SAT and
# by SMT (-i) alike.
tesk_check_refinement -i trace_ltl_word.kyv
tesk_check_ltlspec_on_trace -c system -p "G (a.o = x + 0ud2_1)" 1
tesk_check_ltlspec_on_trace -i -c system -p "G (a.o = x + 0ud2_1)" 1
tesk_check_ltlspec_on_trace -c system -p "F (a.o = x)" 1
tesk_check_ltlspec_on_trace -i -c system -p "F (a.o = x)" 1
quit
