// The command-line host's commands. Each command lives in its own file and registers
// itself with a static CommandRegistration that describes its arguments and options;
// main() parses the command line against that description (unknown options, missing or
// extra arguments and --help are handled there) and calls the command with what it found.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velpaint {

// One option of a command. `value` names the option's value in the help ("NAME"), or is
// null for a flag.
struct OptionInfo {
    const char* name;  // "--filter"
    const char* value;
    const char* help;
    const char* short_name = nullptr;  // "-q"
};

// One positional argument. Optional arguments come last.
struct ArgumentInfo {
    const char* name;  // "IN"
    std::string help;
    bool optional = false;
};

// What a command was given: its positional arguments in order and the last value of every
// option present (flags map to "").
struct Invocation {
    std::vector<std::string> args;
    std::map<std::string, std::string> options;

    const std::string* option(const char* name) const {
        const auto it = options.find(name);
        return it == options.end() ? nullptr : &it->second;
    }
};

using CommandFn = int (*)(const Invocation& call);      // returns the process exit status
using PlainCommandFn = int (*)(int argc, char** argv);  // the positional arguments only

struct CommandInfo {
    const char* name;
    const char* summary;      // one line, for velpaint --help
    const char* description;  // a paragraph for velpaint COMMAND --help
    std::vector<ArgumentInfo> arguments;
    std::vector<OptionInfo> options;       // the global options are added by main()
    std::string (*more_help)() = nullptr;  // text after the options (e.g. the filter names)
};

struct CommandRegistration {
    CommandRegistration(CommandInfo info, CommandFn run);
    CommandRegistration(CommandInfo info, PlainCommandFn run);
};

// "usage: velpaint NAME [OPTIONS] ARG..." of the command currently running, for errors in
// its argument values; writes it to stderr and returns 2.
int usage_error();

}  // namespace velpaint
