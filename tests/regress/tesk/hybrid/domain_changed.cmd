# tank.kyv, with its continuous ports and der, is built over hybrid time.
# Over discrete or timed time a fresh run refuses it when it is compiled;
# built already, it would reach the engines and the writers, which fail
# inside (unhandled node types, an internal error of the model writer) or
# write models that no reader takes. Every command using it refuses
# instead, and back over hybrid time it is checked as usual. The commands
# come from the standard input, so that each failure leaves the next
# command to run.
