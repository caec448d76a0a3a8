// Times named sections of the work when the property "persist.vexa.profile" is not 0.
// The sections belong to the process, and any thread may make any of these calls.
#pragma once

namespace arx {

// Starts or restarts a section. The first start after a print reads the property.
void profile_start(const char* name);

// Adds the whole milliseconds since the section's latest start to its total.
void profile_stop(const char* name);

// Logs the totals in the order of the sections' first stops, and begins anew. Sections that are still
// running, such as those of another instance, carry on into the next table.
void profile_print();

// Times its scope.
class [[nodiscard]] ProfileSection {
 public:
  explicit ProfileSection(const char* name) : mName(name) { profile_start(mName); }
  ~ProfileSection() { profile_stop(mName); }
  ProfileSection(const ProfileSection&) = delete;
  ProfileSection& operator=(const ProfileSection&) = delete;

 private:
  const char* mName;
};

}  // namespace arx
