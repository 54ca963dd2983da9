// velum in a web page: the page's arguments name what it does (hosts/web/WebHost.h).
#include "hosts/web/WebHost.h"

#include <cstdio>
#include <new>

int main(int argc, char** argv)
try {
    return RunWebPage(argc, argv);
} catch (const std::bad_alloc&) {
    std::fputs("velum: not enough memory\n", stderr);
    return 1;
}
