/*
 * Compares the values handed in with a map of what was last stored, keyed by section and name, and
 * writes only the differences. Baseline fills the map at the start, and Save updates it after a
 * write that succeeds.
 */
#include "platform/settings_writeback.h"

#include <new>
#include <vector>

namespace tessaline {

void SettingsWriteback::Baseline(std::span<const SettingsValue> values) {
  for (const SettingsValue& v : values) stored_[{std::string(v.section), std::string(v.name)}] = v.value;
}

SettingsWriteback::Outcome SettingsWriteback::Save(SettingsStore& store, std::span<const SettingsValue> values) {
  std::vector<SettingsValue> changed;
  for (const SettingsValue& v : values) {
    const auto found = stored_.find({std::string(v.section), std::string(v.name)});
    if (found == stored_.end() || found->second != v.value) changed.push_back(v);
  }
  Outcome outcome;
  if (changed.empty()) return outcome;
  std::string reason;
  try {
    store.WriteStrings(changed);
    failing_ = false;
    // Must follow the write: if the map took the values earlier, a failed save would leave them
    // looking stored and the next one would skip them.
    Baseline(changed);
    outcome.wrote = true;
    return outcome;
  } catch (const UnreadableSettings&) {
    reason = store.Location() + ": the file could not be read, so it is kept as it is";
  } catch (const Failure& failure) {
    reason = store.Location() + ": " + failure.what();
  } catch (const std::bad_alloc&) {
    reason = store.Location() + ": not enough memory";
  }
  if (!failing_) outcome.failure = reason;
  failing_ = true;
  return outcome;
}

}  // namespace tessaline
