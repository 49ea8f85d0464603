// How an analysis ends when it cannot answer: the status vtxtool exits with
// and the message it prints (the browser page shows the message).
#pragma once
#include <string>

namespace vtx::analysis {

constexpr int STATUS_OK = 0, STATUS_FAILED = 1, STATUS_BAD_INPUT = 2;

// Status 1 a failed check, 2 bad usage or unreadable input. `message` may
// hold several lines; each is printed as it stands.
struct Failure {
  int status;
  std::string message;
};

}  // namespace vtx::analysis
