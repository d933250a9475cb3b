# Over the architecture of an asynchronous component the parameter region
# of the cores cannot be computed (the synthesis' completeness check gives
# no answer on the stuttering model): the check failed after its verdict.
# In timed time the engine decides the cores, and finds them from all the
# parts instead. Time must diverge and each time step is a step of every
# subcomponent, so q.k alone keeps q.e coming: stuck has no run with it,
# as the re-check of the core's members (q.k and the formula) shows, while
# p.k alone lets q.e stop. The same holds of p.k and p.e: p.k with the
# formula is the other core.
set counter_examples 0
tesk_check_validation_prop -i async_events.kyv -P stuck -u -w
tesk_check_validation_prop -w -s -T possibility -r q.k.GUARANTEE -p "in the future always (not p.e and not q.e)"
tesk_check_validation_prop -w -s -T possibility -r p.k.GUARANTEE -p "in the future always (not q.e)"
tesk_check_validation_prop -w -s -T possibility -r p.k.GUARANTEE -p "in the future always (not p.e and not q.e)"
quit
