# Four leaf types below one contract: their implementations are checked in
# the order of the subcomponents (p, q, r, s), whatever the order of the
# refinement, of the type declarations or of the map, in every build.
tesk_check_composite_impl -i relays.kyv -m relays_map.txt -C c
quit
