LTLWFF x > 0 & X y
