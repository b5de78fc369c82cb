// Begins an output and holds it unfinished until its standard input ends, so that a test can
// end the process in the middle of a run: hold_output TARGET. Prints "begun" once the output's
// temporary file holds data.
#include "platform/console.h"
#include "platform/file.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const auto arguments = platform::ProgramArguments(argc, argv);
    if (arguments.size() != 1)
        return 2;
    platform::RemoveUnfinishedOutputOnInterrupt();
    auto output = platform::TOutputFile::Create(arguments[0]);
    // More than one chunk, so that some of it has reached the file.
    const std::string partial(platform::TransferChunkSize + 1, 'x');
    output.Write({ reinterpret_cast<const unsigned char*>(partial.data()), partial.size() });
    std::puts("begun");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    return 0;
}
