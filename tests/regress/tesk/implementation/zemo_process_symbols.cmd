# Zemo leaves that read their process's event and delta compose into one
# process: each leaf's event becomes a free input of its parent over the
# leaf's own events, the delta that of the system's process, passed down
# through Mid. The monolithic verdicts agree with the compositional ones.
set counter_examples 0
tesk_check_composite_impl -i zemo_process_symbols.kyv -m zemo_process_symbols_map.txt
reset
tesk_check_composite_impl -i zemo_process_symbols.kyv -m zemo_process_symbols_map.txt -M -s zemo_process_symbols_sys.zemo -R
!grep -v "^--" zemo_process_symbols_sys.zemo | grep .
quit
