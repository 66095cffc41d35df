program echo-line script
