// Console output onto the screen model: how the program joins its console to the screen.
#pragma once

#include <string_view>

#include "display/display_facility.hpp"
#include "records/records.hpp"

namespace orma {

/// Writes console bytes at the screen's text position, in the colours the cells already have.
class ScreenSink final : public ConsoleSink {
 public:
  explicit ScreenSink(DisplayFacility& display) : display_(display) {}
  void write(std::string_view cp866) override { display_.consoleWrite(cp866); }

 private:
  DisplayFacility& display_;
};

}  // namespace orma
