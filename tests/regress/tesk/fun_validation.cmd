# A function parameter in hybrid time, where its signature is carried into
# the model of each question: the refinement holds (the same application on
# both sides), and the guarantee entails itself but not the application to
# another argument. The core of the entailment that holds keeps every
# argument of the calls, and is asked again of the engine as written.
set counter_examples 0
tesk_check_refinement -i fun_validation.kyv
reset
tesk_check_validation_prop -i fun_validation.kyv -u
quit
