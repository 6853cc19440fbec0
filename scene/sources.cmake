# Sources of the core's scene/ folder.
