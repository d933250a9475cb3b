echo $undefined $ $$x "quoted word" 'single'
