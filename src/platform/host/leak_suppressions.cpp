// In the sanitizer build only: the leak checker's list of allocations that are not ours. SDL
// starts D-Bus when it starts its video, and libdbus keeps some memory to the end of the
// process by design; without this a refused window would end the run with the leak
// checker's status instead of the program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

// The suppressions are not listed at the end of each run: the error stream keeps the program's
// own lines only.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
