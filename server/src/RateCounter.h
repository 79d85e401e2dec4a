#pragma once
// Hits per key in fixed one-second windows, kept in this process. Used for
// every limit when one process owns the data (SQLite) and for reads always.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scores {

class RateCounter {
 public:
  // Counts one hit of `key` in `window` and returns the window's total.
  std::int64_t Hit(const std::string& key, std::int64_t window) {
    std::lock_guard<std::mutex> g(lock_);
    if (window != window_) {
      counts_.clear();
      window_ = window;
    }
    return ++counts_[key];
  }

 private:
  std::mutex lock_;
  std::int64_t window_ = -1;
  std::unordered_map<std::string, std::int64_t> counts_;
};

}  // namespace scores
