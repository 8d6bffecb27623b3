/* A program that does nothing, small enough to keep in the tree: the resource tests rewrite it. */
int counter = 1;
int *pointer = &counter; /* an absolute address, so the linker writes relocations */
int __stdcall start(void) { return *pointer; }
