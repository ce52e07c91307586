// main() of the GUI test binaries: the real widgets on Qt's offscreen
// platform (unless a test run under xvfb-run asks for xcb), with settings,
// runtime and configuration folders of their own so that no test ever reads
// or writes the user's.

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A private folder that lives as long as the test process.
std::string MakePrivateFolder(const char* name) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // CTest lists the tests without the test environment, and without a
  // display a QApplication would abort: list them before creating it.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string runtime = MakePrivateFolder("tabulora-gui-runtime");
  const std::string config = MakePrivateFolder("tabulora-gui-config");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  QStandardPaths::setTestModeEnabled(true);

  QApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(runtime, ignored);
  std::filesystem::remove_all(config, ignored);
  return result;
}
