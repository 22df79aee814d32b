// velpaint: the command-line host of the engine and its imaging layer.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "commands.h"

namespace velpaint {
namespace {

struct Command {
    CommandFn run;
    std::string usage;
};

std::map<std::string, Command>& registry() {
    static std::map<std::string, Command> commands;
    return commands;
}

int usage() {
    std::fprintf(stderr, "usage: velpaint COMMAND ...\n");
    for (const auto& [name, c] : registry())
        std::fprintf(stderr, "  velpaint %s\n", c.usage.c_str());
    return 2;
}

}  // namespace

CommandRegistration::CommandRegistration(const char* name, CommandFn run, const char* usage) {
    registry()[name] = Command{run, usage};
}

}  // namespace velpaint

int main(int argc, char** argv) {
    using namespace velpaint;
    if (argc < 2) return usage();
    const auto it = registry().find(argv[1]);
    if (it == registry().end()) {
        std::fprintf(stderr, "velpaint: unknown command '%s'\n", argv[1]);
        return usage();
    }
    return it->second.run(argc - 2, argv + 2);
}
