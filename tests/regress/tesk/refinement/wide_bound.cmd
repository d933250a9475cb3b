# A bounded operator over a range too wide to expand is refused by every
# engine, and the check gives no verdict. The commands come from the
# standard input, so that each failure leaves the next command to run.
