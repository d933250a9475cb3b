# Refinement over forty nested max and min of words in connections, in
# hybrid time, answers in seconds: the refiner confirmed the real
# counterexample of "fails" with the interpolating solver, which decides
# words lazily one refuted assignment at a time (forty deep took 24 s
# optimised and eighty four minutes); it now checks the whole path once
# with the main solver first. The verdicts are explained in the fixture.
set counter_examples 0
tesk_check_refinement -i nested_max_word_hybrid.kyv
quit
