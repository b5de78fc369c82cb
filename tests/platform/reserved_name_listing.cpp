// Lists the names Windows keeps for devices, as the file layer refuses them, one a line in UTF-8,
// so that the tests of whole programs try each of them without a copy of the table.
#include "platform/path_rules_win32.h"

#include <cstdio>

int main()
{
    for (const auto name : platform::ReservedDeviceNames)
        std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
}
