# Any one relay keeps y: top-down, the refinement fails only when every
# relay loses its guarantee, a bad region of one cube per choice of a
# dropped selector for each relay (2^6, all found at the sixth layer). Its
# complement is one relay kept whole: six results, each the relay's
# guarantee G outp under the system's assumption TRUE.
tesk_check_refinement -i redundant.kyv
tesk_tighten_contract_refinement -s -C c
quit
