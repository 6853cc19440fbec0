# Sources of the core's music/ folder.
