# A product of derivatives is refused, naming its term; the failed command
# ends the script and the prompt reads "quit".
tesk_check_consistency -i der_product.kyv
