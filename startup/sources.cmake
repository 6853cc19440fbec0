# Sources of the core's startup/ folder.
