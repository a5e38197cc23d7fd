#pragma once
// The listeners of a run's matches (the table, the audit of unseen records), handed to the
// matcher as one.

#include <cstdint>
#include <string_view>
#include <vector>

#include "matcher/match_listener.h"

namespace merv {

class MatchListeners final : public MatchListener {
 public:
  void add(MatchListener* listener) {
    if (listener != nullptr) listeners_.push_back(listener);
  }
  // None when nobody listens, the one listener when there is one.
  MatchListener* asOne() {
    if (listeners_.size() > 1) return this;
    return listeners_.empty() ? nullptr : listeners_.front();
  }
  void entryWritten(std::uint64_t line, std::string_view key, int record,
                    std::string_view entry) override {
    for (MatchListener* listener : listeners_) listener->entryWritten(line, key, record, entry);
  }
  void notFound(std::uint64_t line, std::string_view key) override {
    for (MatchListener* listener : listeners_) listener->notFound(line, key);
  }

 private:
  std::vector<MatchListener*> listeners_;
};

}  // namespace merv
