// SANE's test backend reads each page on a thread of its own and frees that
// thread's buffer only when the thread runs to its end; a page that ends
// while the thread is still finishing leaves the buffer behind when the
// backend stops the thread. The leak is the backend's, so it is not reported
// in the programs that scan from it (sane_test_config.h keeps the backends
// loaded, so that the leak's stack names them).

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libsane-test.so\n";
}
