// The fixture of the end-to-end tests in real terminals on a private X display: a scratch
// folder for the run, the logs and the screenshots, kept when the test fails.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/x_terminal.hpp"
#include "tests/support/temporary_folder.hpp"

namespace orma::e2e {

class TerminalTest : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(run); }

  void TearDown() override {
    std::string options;
    if (session)
      for (const std::string& a : session->terminalArguments()) options += " '" + a + "'";
    session.reset();
    if (HasFailure()) {
      folder.keep();
      std::fprintf(stderr,
                   "the screenshots and logs of this run are kept in %s\nterminal options:%s\n",
                   work.c_str(), options.c_str());
    }
  }

  /// Screenshots until `ready` holds for one or `patience` has passed: that one, else nullopt
  /// (and the last one taken in `lastScreen`).
  std::optional<xterminal::RgbImage> screenWhen(
      const std::function<bool(const xterminal::RgbImage&)>& ready,
      std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    do {
      lastScreen = session->screenshot();
      if (ready(lastScreen)) return lastScreen;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
  }

  /// Success when every one of the tools is installed.
  static testing::AssertionResult installed(std::initializer_list<const char*> tools) {
    for (const char* tool : tools)
      if (!xterminal::onPath(tool))
        return testing::AssertionFailure()
               << tool << " is not installed: scripts/bootstrap installs the packages xvfb, "
               << "xterm, kitty, xdotool and x11-apps";
    return testing::AssertionSuccess();
  }

  /// Puts the shipped catalogue into the run folder; fails when ORMA_SOURCE_DIR is not set.
  testing::AssertionResult catalogueCopied() {
    if (source.empty()) return testing::AssertionFailure() << "ORMA_SOURCE_DIR is not set";
    std::filesystem::copy_file(source / "data/DAT1", run / "DAT1");
    return testing::AssertionSuccess();
  }

  /// The repository's root, from ORMA_SOURCE_DIR; empty when that is not set.
  const std::filesystem::path source = [] {
    const char* root = std::getenv("ORMA_SOURCE_DIR");
    return std::filesystem::path(root != nullptr ? root : "");
  }();
  test::TemporaryFolder folder{"orma-terminal"};
  const std::filesystem::path work = folder.path(), run = work / "run";
  std::unique_ptr<xterminal::TerminalSession> session;
  xterminal::RgbImage lastScreen;
};

}  // namespace orma::e2e
