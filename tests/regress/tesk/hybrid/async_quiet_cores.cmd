# The cores of an asynchronous component's possibility and entailment are
# asked with its stuttering conditions, as the check asks them: p emits
# nothing in its own steps and nothing while it stutters, so p.k with the
# formula is the reason, and q.k is no part of it (the cores over discrete
# time). Over free stutter events p.e could occur while p stutters: the
# engine found a run for every part and no core was shown at all.
set counter_examples 0
tesk_check_validation_prop -i async_quiet.kyv -u
quit
