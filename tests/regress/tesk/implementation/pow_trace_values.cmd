# The defines of a counterexample that are powers show their values, in XML
# and in text, for an SMV leaf in discrete time and a zemo leaf in hybrid
# time: 3^100 = 515377520732011331036461129765621272702107522001,
# (-3)^3 = -27, (1/2)^3 = 1/8, 2.0^-2 = 1/4, (1/2)^-3 = 8, (-1)^-3 = -1,
# 3^-1 = 1/3 (the solver divides 1 by the power, integers too). The check
# fails by construction (see the model); the powers' operands are fixed, so
# the values do not depend on the engine's trace.
set traces_show_defines 1
set tesk_discrete_time 1
tesk_check_implementation -i pow_trace_values.kyv -I pow_trace_values.smv -c Powers -C still -f xml_no_text -o pow_values.xml
tesk_show_traces -o pow_values.txt 1
!grep -E 'variable="Powers_inst\.(big|cube|eighth|quarter|eight|one|third)"' pow_values.xml | sed 's/^[[:space:]]*//' | sort -u
!grep -E 'Powers_inst\.(big|cube|eighth|quarter|eight|one|third) =' pow_values.txt | sed 's/^[[:space:]]*//' | sort -u
reset
set tesk_discrete_time 0
set traces_show_defines 1
tesk_check_implementation -i pow_trace_values.kyv -I pow_trace_values.zemo -c Powers -C still -f xml_no_text -o pow_values.xml
tesk_show_traces -o pow_values.txt 1
!grep -E 'variable="Powers_inst\.(big|cube|eighth|quarter|eight|one|third)"' pow_values.xml | sed 's/^[[:space:]]*//' | sort -u
!grep -E 'Powers_inst\.(big|cube|eighth|quarter|eight|one|third) =' pow_values.txt | sed 's/^[[:space:]]*//' | sort -u
quit
