// Running the real program as a process in a scratch working directory.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temporary_folder.hpp"

namespace orma::e2e {

/// A scratch working directory holding a copy of the shipped catalogue; removed at the end.
class Workplace {
 public:
  Workplace();

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  /// Replaces a file's bytes.
  void write(const std::string& name, const std::string& bytes) const;
  /// A file's bytes; an empty string when it does not exist.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  test::TemporaryFolder folder_{"orma-e2e"};
  std::string path_ = folder_.path().string();
};

/// What a stream-mode run left: standard output and error, and the exit status.
struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  ///< exit status; 128 + n when a signal n ended it
};

/// Runs the program in `place` with `input` on standard input, its output and error output
/// read through pipes. A `fileSizeLimit` (bytes) applies to the program's own file writes.
Outcome runStream(const Workplace& place, const std::string& input, long fileSizeLimit = -1);
/// The same run as the unprivileged user "nobody" when the tests run as root, so that
/// permission bits take effect; the workplace is opened to that user first.
Outcome runStreamUnprivileged(const Workplace& place, const std::string& input);

/// The same run started with the standard descriptors in `closed` (0, 1, 2) closed; what the
/// program writes to one of them is not seen. A run still going after a minute is stopped by
/// SIGALRM (status 142), so that a program that waits for ever fails the test.
Outcome runStreamClosing(const Workplace& place, const std::string& input,
                         const std::vector<int>& closed);

/// Runs the program with `arguments` in `place`, as runStream does.
Outcome runCommand(const Workplace& place, const std::vector<std::string>& arguments,
                   const std::string& input = "");

/// The shipped catalogue's bytes.
std::string shippedCatalogue();
/// The path of the program under test.
std::string programPath();
/// The repository's root.
std::string sourceDirectory();

/// The answers of a standard run: the three pauses, material 1, no change, h = 0.12, no change,
/// the chart's pause, and the menu answer `menu`.
std::string standardAnswers(const std::string& menu = "0");

}  // namespace orma::e2e
