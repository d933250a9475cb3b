# Elements of arrays of arrays connected one by one, rows whole: wires holds
# (the connections traced by hand), crossed, free (y[0][0] follows the
# unconnected a.i[1][1]) and events do not, and no element of a row
# connected whole is reported unconnected. The scalar twin answers alike.
set counter_examples 0
tesk_check_refinement -i nested_connect.kyv
reset
tesk_check_refinement -i nested_connect_scalar.kyv
quit
