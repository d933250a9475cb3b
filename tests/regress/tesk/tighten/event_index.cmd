# Both approaches on a subcontract that reads an array of events at a port's
# value; the search used to stop on a null error stream.
tesk_check_refinement -i event_index.kyv
tesk_tighten_contract_refinement -C any
tesk_tighten_contract_refinement -C any -g s
quit
