# A name that nothing defines, in a formula of a refinement the checks of
# contracts and connections do not read (a second constraint, INIT, TRANS,
# INVAR, a refinement define, an assertion), is refused by the parametric
# refinement check at the formula's line before any check runs, as the
# plain check refuses it: it was found only when a check flattened the
# built model, as "system_inst.zz" undefined. Each formula replaces the
# marker of param_undefined_section.tpl, on line 16. The last command
# checks the template with a formula that names only what is defined.
# The commands come from the standard input, so that each failure leaves
# the next command to run.
