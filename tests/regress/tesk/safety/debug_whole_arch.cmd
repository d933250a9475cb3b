# Entailments checked on the whole architecture fail with traces over the
# architecture's names, and name their premises and assertion inside the
# system's instance there: debugging them must not crash, and each premise
# (the system's own contract, a subcontract, and in the leaf's instance the
# leaf's contract) and each subformula of the assertion gets its verdict on
# the trace. A counterexample satisfies every premise and fails the
# assertion; q is false at the second step and y always true. The property
# checked in the component is debugged as before.
tesk_check_validation_prop -i debug_whole_arch.kyv -w
tesk_debug_property -s
tesk_debug_property
# Such a property holds its formula in the same names: asked on another
# trace of the system, it is checked afresh there (each counterexample
# refutes the other entailment too).
tesk_check_ltlspec_on_trace -n 7 2
tesk_check_ltlspec_on_trace -n 8 1
reset
tesk_check_validation_prop -i debug_whole_arch.kyv
tesk_debug_property -P system.bad
quit
