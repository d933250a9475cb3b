# Hybrid time, the default engine: it proves {c1, c2} but finds no run of
# {c3, c4} within the bound without proving there is none; the core is not
# shown, and the output says that one may be missing. late itself has no
# verdict, so no core is asked.
tesk_check_validation_prop -i engine_cores.kyv -u
quit
