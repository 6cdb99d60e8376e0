// Runs sorvale-cli's code in the test process, as a script would run the program.
#pragma once

#include "Cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace sorvale::test {

struct CliResult {
    int Status;
    std::string Out;
    std::string Err;
};

// `args` without the program's name.
inline CliResult RunCommand(std::vector<std::string> args, ReadEvents* readEvents = nullptr) {
    args.insert(args.begin(), "sorvale-cli");
    std::vector<const char*> argv;
    for (const auto& arg : args)
        argv.push_back(arg.c_str());
    std::ostringstream out, err;
    const int status = RunCli(static_cast<int>(argv.size()), argv.data(), out, err, readEvents);
    return {status, out.str(), err.str()};
}

} // namespace sorvale::test
