# The bound -k bounds the k of k-zeno's k-liveness, as it bounds IC3's.
# The rising counter's failure has no witness that ends in a loop, so
# k-zeno can neither show nor exclude one: the answer is BOUND OK, where
# the search ran without end. The wrapping counter's failure loops through
# eight states and is still found below that bound.
set counter_examples 0
tesk_check_refinement -i rising_kzeno.kyv -a kzeno -t t -k 5
quit
