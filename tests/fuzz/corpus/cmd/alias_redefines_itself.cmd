alias a "alias a echo redefined; a"
a
a
