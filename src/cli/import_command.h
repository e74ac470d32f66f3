// The command "import": converts a project of an older format into a ".L21" project.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace lomira::cli {

// Registers "import OLD.MOD|OLD.TRE NEW.L21"; the two names are stored in oldFile and newFile.
CLI::App* AddImportCommand(CLI::App& app, std::string& oldFile, std::string& newFile);

// Imports the older project, prints the load protocol on stderr and writes the new project.
// 0 on success, 2 on bad input or when the new files cannot be written.
int RunImport(const std::string& oldFile, const std::string& newFile);

}  // namespace lomira::cli
