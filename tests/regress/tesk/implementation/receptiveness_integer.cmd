# The adder takes any integer input; picky_int.smv refuses negative ones,
# which contract any allows and contract sum rules out.
tesk_check_receptiveness -i counter.kyv -I adder_int.smv -c Adder
tesk_check_receptiveness -I picky_int.smv -c Adder
# conjoined_int.smv: the inlining inside its elimination must reach its fixpoint.
reset
tesk_check_receptiveness -i conjoined.kyv -I conjoined_int.smv -c TB
quit
