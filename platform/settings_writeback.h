#pragma once
// Keeps the settings store up to date while the editor runs: a little
// after something worth remembering changes (a swatch colour, a view
// toggle, the window's place), the window hands over every value it would
// store at close, and only those that differ from what was last stored go
// into one save. A crash or a kill then costs none of them; a clean close
// still stores everything, as it always did.
//
// A failure is worth saying once: the first failed save after a good one
// (or the first of all) gives its reason, the ones after it give nothing
// until a save succeeds again. What failed stays to be stored by the next
// save.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/settings_store.h"

namespace tessaline {

class SettingsWriteback {
 public:
  // The values as the window starts with them (what the store held, or
  // their defaults): nothing is stored for them until they change.
  void Baseline(std::span<const SettingsValue> values);

  // What Save did: whether it wrote, and a failure's reason when this is
  // the first failure of a run of them ("<file>: <reason>").
  struct Outcome {
    bool wrote = false;
    std::optional<std::string> failure;
  };

  // Stores those of `values` that differ from the last stored (or the
  // baseline) in one write to `store`. Never throws for the store's
  // failures.
  Outcome Save(SettingsStore& store, std::span<const SettingsValue> values);

 private:
  std::map<std::pair<std::string, std::string>, std::string> stored_;
  bool failing_ = false;
};

}  // namespace tessaline
