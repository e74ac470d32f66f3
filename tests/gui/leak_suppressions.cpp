// Linked into every GUI test program: fontconfig keeps its caches for the lifetime of the
// process, and the leak checker must not count them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
