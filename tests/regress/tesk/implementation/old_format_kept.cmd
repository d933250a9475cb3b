# A validation check leaves the option of the old SMV format as the user set
# it: it used to switch the option off, and the same old-format
# implementation, accepted before the check, was refused after it with the
# advice to set the option that was set.
set counter_examples 0
set tesk_old_smv_format 1
tesk_check_implementation -i relay.kyv -I relay_old.smv -c Relay
tesk_check_validation_prop -T consistency -c Relay -r k.ASSUMPTION,k.GUARANTEE
tesk_check_implementation -I relay_old.smv -c Relay
quit
