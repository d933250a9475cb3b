# One property of M on the whole architecture, with its counterexample in
# each context. The verdicts are recorded under the contexts' names; a
# second run reports them, with the same traces, without checking again.
tesk_check_validation_prop -i twice.kyv -w -P stuck -c M
tesk_check_validation_prop -w -P stuck -c M
quit
