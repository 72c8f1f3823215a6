#include "Brisvane.h"

int main(int, char**)
{
    TBrisvane application;
    application.Run();
    return 0;
}
