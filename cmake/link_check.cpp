// The program a tier's link check builds: it runs nothing, it only has to link.
int main() { return 0; }
