// Placeholder entry until the archiver's commands land.
#include <cstdio>
int main() { std::puts("wpak: not built yet"); return 2; }
