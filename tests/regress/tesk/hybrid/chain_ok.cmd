# Hybrid time is the default time domain.
tesk_check_refinement -i chain_ok.kyv
quit
