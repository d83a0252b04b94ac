// The program each layer is linked into, whole and alone with the layers
// below it, so that the link fails on any call upwards. It does nothing.
int main() { return 0; }
