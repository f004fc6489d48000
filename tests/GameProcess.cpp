/*
 * Runs shell commands for the tests and returns their output with the exit code, and supplies
 * small helpers for store paths and text.
 */
#include "GameProcess.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

ProcessResult runCommand(const std::string& command)
{
    const std::string both = command + " 2>&1";
    FILE* pipe = popen(both.c_str(), "r");
    std::string out;
    std::array<char, 512> buffer {};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    // Comes after reading to the end, since it closes the pipe and waits for the process. If
    // popen() failed, -1 does not count as a normal exit, so the code is -1.
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

ProcessResult runGame(const std::string& args)
{
    std::string command = LONGSHOT_BINARY;
    command += ' ';
    command += args;
    return runCommand(command);
}

std::string storeDir(const std::string& name)
{
    std::string dir = ::testing::TempDir();
    dir.append("longshot-").append(name).append("-").append(std::to_string(::getpid()));
    return dir;
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}
