#include "tuning/selection.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "tuning/interpolation.h"
#include "tuning/override_files.h"
#include "tuning/sets.h"

namespace arx {
namespace {

constexpr char kOverrideRoot[] = "/data/vexa";

// One of the two zoom slots around a burst, and what it yields.
struct ChosenSlot {
  const arx_vexa_zoom_tuning_t* slot = nullptr;
  std::string overrideDirectory;  // empty for none
  std::array<arx_vexa_tuning_t, 2> rows;
  size_t rowCount = 0;
};

// The one or two neighbours in an ascending list that bracket `value`.
struct Neighbours {
  size_t first;
  size_t count;
};

template <typename T>
Neighbours neighboursOf(T value, std::span<const T> ascending) {
  const size_t next = std::ranges::lower_bound(ascending, value) - ascending.begin();
  if (next == ascending.size()) return {next - 1, 1};
  if (next == 0 || ascending[next] == value) return {next, 1};
  return {next - 1, 2};
}

Neighbours slotsAround(float zoom, const arx_vexa_tuning_set_t& set) {
  std::array<float, kMaxZoomSlots> zooms{};
  size_t count = 0;
  for (const arx_vexa_zoom_tuning_t& slot : set.slots) {
    if (slot.zoom != 0) zooms[count++] = slot.zoom;
  }
  return neighboursOf<float>(zoom, std::span(zooms).first(count));
}

// The number before the first 'x' that follows something; 0, which is no slot's zoom, when there is none.
double zoomInName(std::string_view name) {
  name.remove_prefix(std::min(name.find_first_not_of('x'), name.size()));
  return std::atof(std::string(name.substr(0, name.find('x'))).c_str());
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

// Finds the override folder of each slot. Of several for one zoom, the last one listed counts.
void get_tuning_dir(std::span<ChosenSlot> slots) {
  const std::unique_ptr<DIR, DirectoryCloser> root(opendir(devicePath(kOverrideRoot).c_str()));
  if (!root) return;
  // On a 32-bit processor plain readdir fails where a file system hands out 64-bit offsets.
  while (const dirent64* entry = readdir64(root.get())) {
    const double zoom = zoomInName(entry->d_name);
    for (ChosenSlot& chosen : slots) {
      if (zoom != chosen.slot->zoom) continue;
      chosen.overrideDirectory = std::string(kOverrideRoot) + "/" + entry->d_name;
      std::printf("final dir name :%s  zoom :%f\n", chosen.overrideDirectory.c_str(), zoom);
    }
  }
}

void takeRows(ChosenSlot& chosen, int32_t iso) {
  const Neighbours rows = neighboursOf(iso, chosen.slot->isos);
  chosen.rowCount = rows.count;
  for (size_t i = 0; i < rows.count; ++i) {
    chosen.rows[i] = chosen.slot->row(rows.first + i);
    if (!chosen.overrideDirectory.empty()) update_tunings(chosen.rows[i], chosen.overrideDirectory);
  }
}

void combineRows(std::span<const ChosenSlot> slots, float zoom, int32_t iso, arx_vexa_tuning_t& out) {
  const ChosenSlot& lower = slots.front();
  const ChosenSlot& upper = slots.back();
  const ZoomBracket zooms{lower.slot->zoom, upper.slot->zoom, zoom};
  if (slots.size() == 1 && lower.rowCount == 1) {
    out = lower.rows[0];
  } else if (slots.size() == 1) {
    interpolate_tuning2(lower.rows[0], lower.rows[1], iso, zooms, out);
  } else if (lower.rowCount == 1 && upper.rowCount == 1 && lower.rows[0].iso == upper.rows[0].iso) {
    interpolate_tuning2(lower.rows[0], upper.rows[0], iso, zooms, out);  // of one ISO, so weighed by zoom
  } else {
    // A slot's rows are weighed by their own ISOs and the two slots by zoom: no ISO weight spans two slots.
    interpolate_tuning4(lower.rows[0], lower.rows[lower.rowCount - 1], upper.rows[0],
                        upper.rows[upper.rowCount - 1], iso, zooms, out);
  }
}

}  // namespace

void get_tuning(int board, float zoom, int32_t iso, arx_vexa_tuning_t& tuning, ChromaTables& tables) {
  const arx_vexa_tuning_set_t& set = get_tuning_set(board);
  const Neighbours around = slotsAround(zoom, set);
  std::array<ChosenSlot, 2> storage;
  const std::span<ChosenSlot> slots(storage.data(), around.count);
  for (size_t i = 0; i < slots.size(); ++i) slots[i].slot = &set.slots[around.first + i];

  get_tuning_dir(slots);
  for (ChosenSlot& chosen : slots) takeRows(chosen, iso);
  combineRows(slots, zoom, iso, tuning);
  buildChromaTables(tuning, tables);
}

}  // namespace arx
