# IC3 refutes an entailment over nested choices of words in hybrid time in
# seconds: the encoding lifted the choices above the comparisons of the
# tableau's fairness, one atom per path through them, and a refinement check
# enumerated them for minutes. The verdict is known by construction (see the
# fixture).
set counter_examples 0
tesk_check_validation_prop -i choice_words_in_hybrid_encoding.kyv -a ic3
quit
