# Timed time with -w: the cores of each context are decided by the engine
# on the architecture, as in the component's context (step_cores_timed):
# both has the cores {c4, c5} and {c3}.
tesk_check_validation_prop -i step_cores.kyv -w -u
quit
