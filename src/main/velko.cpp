#include <cstdio>

int main()
{
    std::puts("velko: la aplicación todavía no tiene pantallas.");
    return 0;
}
