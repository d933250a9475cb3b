# Contract names first met in the refinements are numbered in the order
# the refined contracts are declared, in every build: they once followed
# the addresses of those contracts' names.
tesk_write_anonymized_models -i anonymize_refinements.kyv -d anonymize_refinements.csv
!cat anonymize_refinements.csv
!grep REFINEDBY anonymize_refinements_anonymous.kyv
quit
