# The modular abstraction of terms over temporal operators, compared with
# a top input. The relay's copies agree at the first step (its fault is
# off there) and may differ at any later one. F o and x U !o read o at
# later steps: at the first step, where o agrees, they may differ (F o
# when x is TRUE at the second step only and the faulty copy is stuck
# there; x U !o when x is always TRUE and the faulty copy is stuck at the
# second step). O o reads only the first step there. A term's agreement
# needs its names' agreement at every step its operators read (G o, H o):
# later and hold do not hold on the composed system, past does.
_tesk_generate_miter -a mod_abs -i miter_abs_temporal.kyv -m miter_abs_temporal.map -o abs_temporal.kyv
!grep "guarantee" -A1 abs_temporal.kyv
reset
set counter_examples 0
go_tesk -i abs_temporal.kyv
tesk_print_system_implementation -m miter_abs_temporal_abs.txt -o sys_temporal.smv
tesk_check_implementation -I sys_temporal.smv -c system
quit
