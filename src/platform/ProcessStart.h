#pragma once
// Starting other programs on POSIX: no shell, our environment, and nothing of theirs left
// to us. Not built on Windows.
#include <string>
#include <vector>

namespace ostv {

// A program found on PATH (or `name` itself when it holds a '/'); empty when none can be run.
std::string FindProgram(const std::string& name);

// Starts `program` with `args` (argv[1] onwards) in `workingDirectory` (empty: ours), not
// waited for and never our zombie. Returns an empty text when the program was started,
// else the reason it could not be.
std::string StartDetached(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workingDirectory);

struct CapturedRun {
    bool finished = false;  // ended by itself within the time allowed
    int exitCode = -1;      // its exit status, -1 when it did not exit normally
    std::string output;     // standard output, up to the end marker when one was asked for
    bool sawEndMarker = false;
    std::string problem;    // why it could not be started or finished, for the user
};

// Runs `program` with `args`, standard input and error on /dev/null, with `extraEnv`
// ("NAME=value") on top of ours, and collects its standard output. Output stops at a line
// that is exactly `endMarker` (when given): programs it started may keep the pipe open.
// Killed after `timeoutMs`.
CapturedRun RunCapturing(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv, const std::string& endMarker,
                         int timeoutMs);

}  // namespace ostv
