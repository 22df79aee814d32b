// The command-line host's commands. Each command lives in its own file and registers
// itself with a static CommandRegistration; main() dispatches by name.
#pragma once

namespace velpaint {

using CommandFn = int (*)(int argc, char** argv);  // returns the process exit status

struct CommandRegistration {
    CommandRegistration(const char* name, CommandFn run, const char* usage);
};

}  // namespace velpaint
