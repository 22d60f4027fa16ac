// A probe's program: the module under test is linked whole beside this, so
// the link fails on any call the module makes outside its dependencies.
int main() { return 0; }
