// What the command-line test programs share: running the built tool in a folder of the test's
// own and reading what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace lomira::cli_test {

namespace fs = std::filesystem;

// Exit code (-1 when the tool did not exit normally) and the two output streams of one run.
struct TRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text in single quotes for the shell (the tests' paths hold no single quote).
inline std::string Quote(const std::string& s) {
  std::string quoted = "'";
  quoted += s;
  quoted += '\'';
  return quoted;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines(text)) {
    if (l == line) return true;
  }
  return false;
}

// The shell command running the built tool with the arguments (quoted by the caller), the
// user data folder dir/data, no input, and its output in dir/out.txt and dir/err.txt. With
// exec the shell is replaced by the tool, so that signals reach the tool itself.
inline std::string CliCommand(const fs::path& dir, const std::string& args, bool exec = false) {
  std::string command = "XDG_DATA_HOME=" + Quote(dir / "data");
  if (exec) command += " exec";
  command += " '" LOMIRA_CLI_PATH "' ";
  command += args;
  command += " >" + Quote(dir / "out.txt");
  command += " 2>" + Quote(dir / "err.txt");
  command += " </dev/null";
  return command;
}

inline TRun RunCli(const fs::path& dir, const std::string& args) {
  const int status = std::system(CliCommand(dir, args).c_str());
  TRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Slurp(dir / "out.txt");
  run.err = Slurp(dir / "err.txt");
  return run;
}

}  // namespace lomira::cli_test
