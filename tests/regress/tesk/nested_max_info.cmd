# Forty nested max and min in a guarantee and the connections: the search
# for event clocks in the guarantee with the connections applied meets each
# shared node once (along every path it never ended).
_tesk_print_info -i nested_max_contract.kyv
quit
