// velpaint: the command-line host of the engine and its imaging layer.
//
// Exit status: 0 when the work is done, 1 when the work itself fails (an unreadable or
// unwritable file, ...), 2 for a command line that cannot be run (unknown command or option,
// missing or extra arguments, a bad option value); then the usage goes to stderr.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commands.h"
#include "effect_page.h"
#include "compose/blend_modes.h"
#include "progress.h"
#include "velcore.h"

namespace velpaint {
namespace {

// Exactly one of run and run_plain is set, depending on which CommandRegistration constructor
// stored the entry; run_command calls run when it is set and run_plain otherwise.
struct Command {
    CommandInfo info;
    CommandFn run = nullptr;
    PlainCommandFn run_plain = nullptr;
};

// A function-local static, so registrations from static objects in other files find the map
// already constructed whatever the order of initialization. Being a std::map, it lists the
// commands alphabetically in the help.
std::map<std::string, Command>& registry() {
    static std::map<std::string, Command> commands;
    return commands;
}

// Set by run_command before parsing, so usage_error can print the running command's synopsis; it
// stays null while only velpaint's own options are handled.
const Command* g_current = nullptr;  // the command being run, for usage_error()

// The options every command accepts besides its own.
const std::vector<OptionInfo>& common_options() {
    // run_command handles these two itself: --help and --quiet never reach a command's Invocation.
    static const std::vector<OptionInfo> options = {
        {"--quiet", nullptr, "draw no progress bar on standard error", "-q"},
        {"--help", nullptr, "print this help and exit", "-h"},
    };
    return options;
}

// The options of velpaint itself, before any command.
const std::vector<OptionInfo>& global_options() {
    static const std::vector<OptionInfo> options = {
        {"--help", nullptr, "print this help (or the command's) and exit", "-h"},
        {"--version", nullptr, "print the engine library's version and exit"},
        {"--list-blend-modes", nullptr,
         "print the engine's blend-mode names in code order and exit"},
        {"--list-effects", nullptr,
         "print the names of the engine's effect catalogue in its order and exit"},
        {"--quiet", nullptr, "draw no progress bar on standard error (for every command)", "-q"},
    };
    return options;
}

// A missing short name is replaced by four spaces, the width of "-q, ", so long names line up:
// "-q, --quiet" and "    --seed N".
std::string option_label(const OptionInfo& o) {
    std::string label = o.short_name ? std::string(o.short_name) + ", " : "    ";
    label += o.name;
    if (o.value) label += std::string(" ") + o.value;
    return label;
}

// Two-column lines: the labels padded to a common width, then the texts.
void print_table(FILE* out, const std::vector<std::pair<std::string, std::string>>& rows) {
    // The first pass finds the widest label so that every text starts in the same column.
    size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    for (const auto& [label, text] : rows)
        std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), label.c_str(), text.c_str());
}

// Text broken into lines of at most 80 characters at spaces outside double quotes (so
// that a quoted name such as "Cubic 1" stays on one line); newlines are kept.
std::string wrap(const std::string& text) {
    // When a line passes 80 characters, the last unquoted space on it becomes a newline. A line
    // with no such space stays longer than 80, and the next space after it breaks it.
    constexpr size_t kColumns = 80;
    std::string out;
    size_t line_start = 0;  // index in `out` where the current line begins
    size_t last_space = std::string::npos;
    bool quoted = false;
    for (const char c : text) {
        out += c;
        if (c == '\n') {
            line_start = out.size();
            last_space = std::string::npos;
            // An unmatched quote stops at the end of its line, so it cannot keep later lines from
            // wrapping.
            quoted = false;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == ' ' && !quoted) last_space = out.size() - 1;
        if (out.size() - line_start > kColumns && last_space != std::string::npos) {
            out[last_space] = '\n';
            line_start = last_space + 1;
            last_space = std::string::npos;
        }
    }
    return out;
}

// For demo this gives "velpaint demo [OPTIONS] [OUT]"; optional arguments are shown in brackets.
std::string synopsis(const CommandInfo& info) {
    std::string s = std::string("velpaint ") + info.name + " [OPTIONS]";
    for (const ArgumentInfo& a : info.arguments)
        s += a.optional ? std::string(" [") + a.name + "]" : std::string(" ") + a.name;
    return s;
}

void print_command_usage(const CommandInfo& info) {
    std::fprintf(stderr, "usage: %s\nTry 'velpaint %s --help' for more.\n", synopsis(info).c_str(),
                 info.name);
}

void print_command_help(const CommandInfo& info) {
    // The description is printed as written, with its own line breaks; only more_help goes through
    // wrap.
    std::printf("usage: %s\n\n%s\n", synopsis(info).c_str(), info.description);
    if (!info.arguments.empty()) {
        std::printf("\nArguments:\n");
        std::vector<std::pair<std::string, std::string>> rows;
        for (const ArgumentInfo& a : info.arguments) rows.emplace_back(a.name, a.help);
        print_table(stdout, rows);
    }
    std::printf("\nOptions:\n");
    std::vector<std::pair<std::string, std::string>> rows;
    for (const OptionInfo& o : info.options) rows.emplace_back(option_label(o), o.help);
    for (const OptionInfo& o : common_options()) rows.emplace_back(option_label(o), o.help);
    print_table(stdout, rows);
    if (info.more_help) std::printf("\n%s", wrap(info.more_help()).c_str());
}

void print_usage(FILE* out) {
    std::fprintf(out, "usage: velpaint [OPTIONS] COMMAND [ARGUMENTS]\n");
}

void print_help() {
    print_usage(stdout);
    std::printf(
        "\nThe command-line host of the velcore painting and imaging engine: picture files\n"
        "through the imaging layer, and a page painted stroke by stroke through the engine.\n"
        "\nCommands:\n");
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [name, c] : registry()) rows.emplace_back(name, c.info.summary);
    print_table(stdout, rows);
    std::printf("\nOptions:\n");
    rows.clear();
    for (const OptionInfo& o : global_options()) rows.emplace_back(option_label(o), o.help);
    print_table(stdout, rows);
    std::printf(
        "\n'velpaint COMMAND --help' describes a command's arguments and options.\n"
        "Exit status: 0 done, 1 the work failed (a file could not be read or written, ...),\n"
        "2 the command line is wrong.\n");
}

// Used for command lines that fail before any command runs, so it points to the general help and
// returns exit status 2.
int general_usage_error(const char* message, const char* what) {
    std::fprintf(stderr, "velpaint: %s '%s'\n", message, what);
    print_usage(stderr);
    std::fprintf(stderr, "Try 'velpaint --help' for more.\n");
    return 2;
}

// Codes with no name are skipped, so the list can be shorter than kHighestBlendCode + 1.
int list_blend_modes() {
    for (int32_t code = 0; code <= vel::compose::kHighestBlendCode; ++code)
        if (const char* name = vel::compose::blend_name_for_code(code)) std::printf("%s\n", name);
    return 0;
}

int list_effects() {
    for (const EffectName& e : effect_names()) std::printf("%s\n", e.name);
    return 0;
}

// Names must match exactly, long or short; abbreviations are not accepted.
const OptionInfo* find_option(const std::vector<OptionInfo>& options, const std::string& name) {
    for (const OptionInfo& o : options)
        if (name == o.name || (o.short_name && name == o.short_name)) return &o;
    return nullptr;
}

// Parses a command's arguments against its description and runs it.
int run_command(const Command& command, int argc, char** argv) {
    const CommandInfo& info = command.info;
    g_current = &command;
    Invocation call;
    bool help = false;
    bool quiet = false;
    std::string error;
    bool options_ended = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-", any word not starting with '-' and everything after "--" are positional. An
        // empty argument also lands here, since arg[0] of an empty std::string is '\0'.
        if (options_ended || arg == "-" || arg[0] != '-') {
            call.args.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        std::string name = arg;
        const char* inline_value = nullptr;
        // Only long options take "=value". "-q=x" is looked up whole and reported as unknown.
        if (const size_t eq = arg.find('='); arg.compare(0, 2, "--") == 0 && eq != arg.npos) {
            name = arg.substr(0, eq);
            inline_value = argv[i] + eq + 1;
        }
        // A command's own options are searched first, so one of them shadows a common option with
        // the same name.
        const OptionInfo* own = find_option(info.options, name);
        const OptionInfo* common = own ? nullptr : find_option(common_options(), name);
        const OptionInfo* option = own ? own : common;
        if (!option) {
            // Only the first error is kept, and parsing goes on, so a later --help still prints
            // the help instead of the error.
            if (error.empty()) error = "unknown option '" + arg + "'";
            continue;
        }
        if (!option->value) {
            if (inline_value && error.empty())
                error = std::string("option '") + option->name + "' takes no value";
            if (std::strcmp(option->name, "--help") == 0)
                help = true;
            else if (std::strcmp(option->name, "--quiet") == 0)
                quiet = true;
            else
                call.options[option->name] = "";
            continue;
        }
        // A value may be inline or the next argument, even one starting with '-'. A repeated
        // option overwrites, so the last value wins.
        if (inline_value) {
            call.options[option->name] = inline_value;
        } else if (i + 1 < argc) {
            call.options[option->name] = argv[++i];
        } else if (error.empty()) {
            error = std::string("option '") + option->name + "' needs a " + option->value;
        }
    }
    // --help wins over everything else on the line: it prints and does nothing more.
    if (help) {
        print_command_help(info);
        return 0;
    }
    const auto required =
        static_cast<size_t>(std::count_if(info.arguments.begin(), info.arguments.end(),
                                          [](const ArgumentInfo& a) { return !a.optional; }));
    // When some required arguments are missing, the first one not given is named. This holds
    // because optional arguments come last: with IN and OUT required and one word given, the error
    // is "missing OUT".
    if (error.empty() && call.args.size() < required)
        error = std::string("missing ") + info.arguments[call.args.size()].name;
    // The first surplus word is named: with one declared argument and two words, the second word
    // is reported.
    if (error.empty() && call.args.size() > info.arguments.size())
        error = "unexpected argument '" + call.args[info.arguments.size()] + "'";
    if (!error.empty()) {
        std::fprintf(stderr, "velpaint %s: %s\n", info.name, error.c_str());
        print_command_usage(info);
        return 2;
    }
    // Quiet mode is switched on only once the line has proved valid, just before the command runs.
    if (quiet) Progress::set_quiet(true);
    if (command.run) return command.run(call);
    // A null-terminated argv-style array whose pointers point into call.args, which lives until
    // the command returns.
    std::vector<char*> plain;
    for (std::string& a : call.args) plain.push_back(a.data());
    plain.push_back(nullptr);
    return command.run_plain(static_cast<int>(call.args.size()), plain.data());
}

}  // namespace

// Registering a name that is already present replaces the earlier entry.
CommandRegistration::CommandRegistration(CommandInfo info, CommandFn run) {
    const std::string name = info.name;
    registry()[name] = Command{std::move(info), run, nullptr};
}

CommandRegistration::CommandRegistration(CommandInfo info, PlainCommandFn run) {
    const std::string name = info.name;
    registry()[name] = Command{std::move(info), nullptr, run};
}

int usage_error() {
    // Before a command runs, this prints nothing and only returns 2.
    if (g_current) print_command_usage(g_current->info);
    return 2;
}

}  // namespace velpaint

int main(int argc, char** argv) {
    using namespace velpaint;
    // velpaint's own options come before the command.
    bool help = false;
    const char* action = nullptr;  // --version, --list-blend-modes or --list-effects
    int i = 1;
    // velpaint's options end at the first word that is not an option. A lone "-" also ends them
    // and is then rejected as an unknown command.
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        const OptionInfo* o = find_option(global_options(), argv[i]);
        if (!o) return general_usage_error("unknown option", argv[i]);
        if (std::strcmp(o->name, "--help") == 0) {
            help = true;
        } else if (std::strcmp(o->name, "--quiet") == 0) {
            Progress::set_quiet(true);
        } else if (action && std::strcmp(action, o->name) != 0) {
            return general_usage_error("only one action at a time, not also", argv[i]);
        } else {
            action = o->name;
        }
    }
    const char* name = i < argc ? argv[i] : nullptr;
    const auto it = name ? registry().find(name) : registry().end();
    if (name && it == registry().end()) return general_usage_error("unknown command", name);
    // Help comes before the action checks, so "velpaint --help demo" prints demo's help even when
    // an action is also given.
    if (help) {
        if (name)
            print_command_help(it->second.info);
        else
            print_help();
        return 0;
    }
    if (action) {
        // An action together with a command is rejected with exit status 2.
        if (name) return general_usage_error("takes no command", action);
        if (std::strcmp(action, "--version") == 0) {
            std::printf("velpaint %s\n", VEL_GetVersion());
            return 0;
        }
        if (std::strcmp(action, "--list-effects") == 0) return list_effects();
        // --list-blend-modes is the only action left at this point.
        return list_blend_modes();
    }
    if (!name) {
        std::fprintf(stderr, "velpaint: no command given\n");
        print_usage(stderr);
        std::fprintf(stderr, "Try 'velpaint --help' for more.\n");
        return 2;
    }
    // The command receives only the arguments after its name, parsed by run_command.
    return run_command(it->second, argc - i - 1, argv + i + 1);
}
