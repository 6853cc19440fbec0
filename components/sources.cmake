# Sources of the core's components/ folder.
