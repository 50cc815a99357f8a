// Entry point: replaced by the application shell once the platform is in place.
int main() { return 0; }
