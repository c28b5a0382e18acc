// Reads one element past a heap array: a sanitized build must report it.
#include <cstdio>
#include <cstdlib>

int main(int argc, char**)
{
    int* values = new int[4]{1, 2, 3, 4};
    // argc keeps the index out of the compiler's sight.
    const int past = 3 + argc;
    std::printf("%d\n", values[past]);
    delete[] values;
    return 0;
}
