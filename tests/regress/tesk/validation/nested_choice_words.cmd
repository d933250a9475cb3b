# IC3 refutes an entailment over nested choices of words in seconds: lifted
# above the comparison, the choices gave the abstraction a predicate per path
# through them, and the engine took minutes. The verdict is known by
# construction (see the fixture).
set counter_examples 0
tesk_check_validation_prop -i nested_choice_words.kyv -a ic3
quit
