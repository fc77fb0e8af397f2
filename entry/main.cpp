// Entry point of Mandibo. Until the engine root stands it only says what it is.
#include <cstdio>

int main()
{
    std::printf("Mandibo %s (Qorrin Engine)\n", QORRIN_VERSION);
    return 0;
}
