// Starts the program in a child process with its error stream and trace in files.
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "temp_folder.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

}  // namespace

std::vector<std::string> ProgramRun::only(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const auto& line : trace) {
        for (const char* prefix : prefixes) {
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      const std::string& workingFolder, const ProgramLimits& limits) {
    TempFolder scratch;
    std::string errorsPath = scratch.path("stderr");
    std::string tracePath = scratch.path("trace");
    std::map<std::string, std::string> variables{{"PATH", "/usr/bin:/bin"},
                                                 {"GIFVIEW_DISPLAY", "none"},
                                                 {"GIFVIEW_TRACE", tracePath}};
    for (const auto& [name, value] : environment) {
        if (value.empty()) variables.erase(name); else variables[name] = value;
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : variables) envStrings.push_back(name + "=" + value);
    std::vector<std::string> argStrings{GIFVIEW_BINARY};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());

    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        std::vector<char*> argv, envp;
        for (auto& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int nothing = open("/dev/null", O_RDWR);
        dup2(errors, 2);
        dup2(nothing, 0);
        dup2(nothing, 1);
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
        if (limits.fileSizeBytes > 0) {
            // A write past the limit fails with EFBIG and raises SIGXFSZ, which the program
            // must not die of.
            rlimit size = {static_cast<rlim_t>(limits.fileSizeBytes), static_cast<rlim_t>(limits.fileSizeBytes)};
            setrlimit(RLIMIT_FSIZE, &size);
            signal(SIGXFSZ, limits.fileSizeSignalIgnored ? SIG_IGN : SIG_DFL);
        }
        // As a shell starts a program in the foreground: a background shell's ignored SIGINT
        // would otherwise be the program's too.
        if (limits.signalNumber != 0) signal(limits.signalNumber, SIG_DFL);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (limits.signalNumber != 0) {
        usleep(static_cast<useconds_t>(limits.signalAfterMs) * 1000);
        kill(child, limits.signalNumber);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    ProgramRun run;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.errors = readFile(errorsPath);
    run.trace = lines(readFile(tracePath));
    return run;
}
