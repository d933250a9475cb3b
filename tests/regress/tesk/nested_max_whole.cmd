# Forty nested max and min in contracts and validation properties, in
# discrete time: the parametric check's removal of bounded quantifiers and
# the validation check of a property in the whole architecture (putting it
# under the system instance, testing whether it is flat) meet each shared
# node once, where they followed every path through the operands that each
# max and min repeat. The verdicts are explained in the fixture.
set counter_examples 0
tesk_check_param_refinement -i nested_max_whole.kyv -b 4
reset
set counter_examples 0
tesk_check_validation_prop -i nested_max_whole.kyv -w
quit
