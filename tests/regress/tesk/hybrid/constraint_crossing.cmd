# Each component asks its questions in its own context, under its own
# constraint. Without jumps: "high" is not possible and "low" entailed
# where the constraint keeps the level from passing 1 (Ne, Apart, Before;
# Before's constraint leaves no behaviour at all); Gap lets it reach 1 but
# not pass it, so "low" fails too; Stay and Either let it pass 1 upwards
# only, or freely. "kept" holds by continuity wherever the level cannot
# fall back through 1 from above 1.5 (everywhere but Either). With jumps
# "leap" is possible under every constraint. The default engine and IC3
# agree.
set bmc_length 30
set counter_examples 0
tesk_check_validation_prop -i constraint_crossing.kyv -s
reset
set bmc_length 30
set counter_examples 0
tesk_check_validation_prop -i constraint_crossing.kyv -s -a ic3
quit
