#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace tessaro::testing {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program to its end with stdin empty and stdout and stderr captured (not a terminal).
// `meanwhile`, when given, is called with the child's pid once it has started (to signal it).
inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::function<void(pid_t)>& meanwhile = {}) {
  // The output files go on every path, a throw included.
  struct Captured {
    char name[32] = "/tmp/tessaro-out-XXXXXX";
    platform::UniqueFd fd{::mkstemp(name)};
    ~Captured() {
      if (fd) ::unlink(name);
    }
  } out, err;
  if (!out.fd || !err.fd) throw std::runtime_error("cannot make files for the output");
  ProcessResult result;
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("cannot start " + program);
  if (child == 0) {
    int nullFd = ::open("/dev/null", O_RDONLY);
    if (nullFd < 0 || ::dup2(nullFd, 0) < 0 || ::dup2(out.fd.Get(), 1) < 0 ||
        ::dup2(err.fd.Get(), 2) < 0)
      ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (meanwhile) meanwhile(child);
  int status = 0;
  if (platform::RetryOnEintr([&] { return ::waitpid(child, &status, 0); }) < 0)
    throw std::runtime_error("lost track of " + program);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadWhole(out.name);
  result.err = ReadWhole(err.name);
  return result;
}

}  // namespace tessaro::testing
