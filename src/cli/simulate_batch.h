// lomira21-cli simulate with several projects: the variants of a system run side by side on
// worker threads, each into its own result set.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/datetime.h"

namespace lomira::cli {

struct TBatchOptions {
  std::vector<std::string> Projects;  // project files, in the order given
  TDateTime From = 0;                 // balance period
  TDateTime To = 0;
  int Jobs = 0;         // worker threads; 0: the number of cores
  std::string SaveDir;  // result sets go to SaveDir/<project name>.S21; empty: not saved
  bool Quiet = false;
};

// The result set of a project in the folder: folder/<file name without extension>.S21.
std::string BatchResultPath(const std::string& folder, const std::string& project);

// Two projects whose result sets would have the same name (letter case ignored, as a saved
// set is found): the message naming both; empty when all names differ.
std::string DuplicateResultNames(const std::vector<std::string>& projects);

// Runs every project over the period on min(Jobs, projects) threads. Each project's messages
// and pre-run findings go to stderr as one block, prefixed with its file, once it is done;
// stdout gets one summary row per project, in the order given: file, exit status, outcome,
// run time in seconds and the saved result set. `interrupted` is read once per simulated day
// by every run. Returns the worst exit status (the largest).
int RunSimulateBatch(const TBatchOptions& options, const std::atomic<bool>& interrupted);

}  // namespace lomira::cli
