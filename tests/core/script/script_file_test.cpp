/*
 * Tests saving and loading of script files: SaveScriptFile writes lines in the CP1252 code page
 * with CR LF ends, and LoadScriptFile turns them back into the same lines, whatever line ends the
 * file has. Failures come back as errors with German messages. Each test works in its own
 * temporary directory and removes it at the end.
 */
#include "script/script_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lomira {
namespace {

// The random seed and the test name make the directory distinct for each test.
std::filesystem::path TempDir() {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("lomira_script_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Binary mode keeps the bytes exactly as stored, CR LF included.
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ScriptFile, SaveWritesCp1252WithCrLfAndLoadReadsItBack) {
  const auto dir = TempDir();
  const std::string path = (dir / "steuerung.L3s").string();
  const std::vector<std::string> lines = {"begin", "  x := 'Größe €';", "end"};
  ASSERT_TRUE(SaveScriptFile(path, lines));
  // Each line ends in CR LF, the last one too, and each non-ASCII character takes one byte.
  EXPECT_EQ(ReadBytes(path), "begin\r\n  x := 'Gr\xF6\xDF" "e \x80';\r\nend\r\n");
  // After a successful save, no file with the .tmp~ suffix may remain beside the target.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
  const auto loaded = LoadScriptFile(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, lines);
  std::filesystem::remove_all(dir);
}

TEST(ScriptFile, LoadAcceptsEveryLineEnd) {
  const auto dir = TempDir();
  const auto path = dir / "a.L3s";
  // LF, CR and CR LF each end a line, the empty line between two CR LF is kept, and the last line
  // needs no end.
  std::ofstream(path, std::ios::binary) << "a\nb\rc\r\n\r\nd";
  const auto loaded = LoadScriptFile(path.string());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, (std::vector<std::string>{"a", "b", "c", "", "d"}));
  std::filesystem::remove_all(dir);
}

TEST(ScriptFile, ErrorsAreGermanMessages) {
  const auto dir = TempDir();
  const auto missing = LoadScriptFile((dir / "fehlt.L3s").string());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("kann nicht geöffnet werden"), std::string::npos);

  const auto big = dir / "gross.L3s";
  // A file one byte over kMaxScriptFileSize is refused.
  std::ofstream(big, std::ios::binary) << std::string(kMaxScriptFileSize + 1, 'x');
  const auto tooBig = LoadScriptFile(big.string());
  ASSERT_FALSE(tooBig);
  EXPECT_NE(tooBig.error().message.find("zu groß"), std::string::npos);

  // Saving into a directory that does not exist fails.
  const auto noDir = SaveScriptFile((dir / "nicht" / "da.L3s").string(), {"x"});
  ASSERT_FALSE(noDir);
  EXPECT_NE(noDir.error().message.find("kann nicht geschrieben werden"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lomira
