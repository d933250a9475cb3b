# A leaf with functions, integers, predicates, a mirror, a
# parameter-synthesis problem, a K-LTL problem and a property definition
# keeps all of them in the system file; the leaf module taken from that
# file and embedded again is written back unchanged.
tesk_print_system_implementation -i relay.kyv -m sections_map.txt -o sys.smv
!sed -n '/^MODULE Relay/,$p' sys.smv > first.txt
!cat first.txt
!cp first.txt again.smv
!printf 'MODULE main\nVAR i : boolean;\nVAR Relay_inst : Relay(i);\nDEFINE o := Relay_inst.o;\n' >> again.smv
tesk_print_system_implementation -m again_map.txt -o sys2.smv
!sed -n '/^MODULE Relay/,$p' sys2.smv > second.txt
!cmp first.txt second.txt && echo same
quit
