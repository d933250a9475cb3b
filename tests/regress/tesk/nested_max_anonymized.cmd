# Forty nested max and min in an entailment and a possibility: the
# anonymization maps each shared node of their formulas once (along every
# path it never ended) and writes both properties, each with its forty
# calls.
tesk_write_anonymized_models -i nested_max.kyv
!grep -c "NAME x[0-9]* := .*min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(" nested_max_anonymous.kyv
quit
