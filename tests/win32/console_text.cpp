// Writes text to the standard streams through the console layer, as the command-line tool does,
// for a test under Wine to read back from a console or a pipe:
//
//   console_text output|error TEXT...   each TEXT, UTF-8 with %XX escapes (so that bytes that are
//                                       no UTF-8 pass the command line too), in one WriteText
//
// Exits with 1, saying why on standard error, when a write fails.
#include "platform/console.h"
#include "platform/failure.h"
#include "helper_text.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    const auto arguments = platform::ProgramArguments(argc, argv);
    if (arguments.size() < 2 || (arguments[0] != "output" && arguments[0] != "error")) {
        std::fputs("usage: console_text output|error TEXT...\n", stderr);
        return 2;
    }
    const auto stream = arguments[0] == "output" ? platform::TStandardStream::Output
                                                 : platform::TStandardStream::Error;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (!platform::WriteText(stream, Unescaped(arguments[i]))) {
            std::fprintf(stderr, "console_text: %s\n",
                platform::SystemFailureText(platform::LastStandardStreamError()).c_str());
            return 1;
        }
    return 0;
}
