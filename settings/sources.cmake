# Sources of the core's settings/ folder.
