# The cores are asked under the component's constraint, as the check is:
# viaconstraint is inconsistent through the constraint and c2 only.
tesk_check_validation_prop -i constraint_cores.kyv -u
quit
