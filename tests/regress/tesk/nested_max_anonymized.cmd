# Forty nested max and min in an entailment and a possibility: the
# anonymization maps each shared node of their formulas once (along every
# path it never ended) and writes both properties, each with its forty
# calls. The ports are numbered in the order they are declared, in every
# build: they once followed the addresses of their names.
tesk_write_anonymized_models -i nested_max.kyv -d nested_max_map.csv
!cat nested_max_map.csv
!grep -v "^$" nested_max_anonymous.kyv | cut -c1-40
!grep -c "NAME x[0-9]* := .*min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(max(min(" nested_max_anonymous.kyv
quit
