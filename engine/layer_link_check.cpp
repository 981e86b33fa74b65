// A program made of every object of one engine folder and the folders below it: it links only
// when the folder calls nothing above it. It is never run.
int main() { return 0; }
