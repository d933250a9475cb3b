# A constraint with der or an event clock, or a define of one, has no
# tableau on the whole architecture (its clock or flow would be free):
# every -w check refuses it, naming the operator and the component, in
# hybrid and in timed time; the component-context check takes the event
# clock. The commands come from the standard input, so that each failure
# leaves the next command to run.
