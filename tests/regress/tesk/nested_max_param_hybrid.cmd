# The parametric refinement check over forty nested max and min in
# connections, in hybrid time, answers at once: the simplified connections
# hold each call as a case, and the discretizer named each predicate by its
# printed text, where a case writes the call's operands twice (2^40 long
# for the connection); a case that is such a call is now printed as the
# call. The verdicts are explained in the fixture.
tesk_check_param_refinement -i nested_max_param_hybrid.kyv -a auto -s
quit
