# A formula checked on a trace must be Boolean: an enumeration or an integer
# alone was taken for one and stopped the encoders with an internal error.
# The first refusal aborts the script; the prompt reads the other questions,
# the last a Boolean one that the counterexample satisfies.
tesk_check_refinement -i stage_enum.kyv
tesk_check_ltlspec_on_trace -p "m" 1
quit
