# Over integers the SMT engines take "mod" only in divisibility tests: any
# other remainder is refused, naming the operator and the check (the
# formula is built by the program, from no line of a file). The commands
# come from the standard input, so that each refusal leaves the next to run.
