// A stand-in for an installed program's process: it only waits to be ended. It ends by itself after
// two minutes so that a failed test run never leaves it behind for long.
#include <windows.h>

int main() {
    Sleep(120000);
    return 0;
}
