# A leaf whose main instantiates the component's module under another name
# than the component's followed by "_inst" is refused for that name, in an
# SMV model (discrete time) and in a zemo model (hybrid time): the ports
# are all there, and were each reported as not declared. The commands come
# from the standard input, so that each failure leaves the next command to
# run.
