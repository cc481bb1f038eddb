// Fuzz target settings: the stored settings file. Whatever the file holds, loading it never
// crashes; a value set afterwards (the input's own bytes as a text and a float, often broken
// UTF-8 or NaN) is either refused or stored; and the file then written loads back without a
// warning, keeps the new value and writes out the same text. No temporary file stays behind.

#include <cstring>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Engine();  // the quiet log
  const std::filesystem::path folder = fuzzsupport::Scratch() / "settings";
  const std::filesystem::path file = folder / "settings.json";
  fuzzsupport::ResetFolder(folder);
  fuzzsupport::WriteFile(file, fuzzsupport::Text(data, size));

  std::string written;
  {
    engine::Settings settings(file);
    const std::string_view input = fuzzsupport::Text(data, size);
    float number = 0.f;
    if (size >= sizeof number) std::memcpy(&number, data, sizeof number);
    settings.SetString(input.substr(0, 12), input.substr(0, 64));
    settings.SetFloat("fuzz.float", number);
    settings.SetInt("fuzz.marker", 7);
    settings.Save();
    if (settings.dirty()) fuzzsupport::Fail("the settings could not be written");
    written = engine::files::ReadAll(file);
  }

  engine::LogCapture log;
  engine::Settings again(file);
  if (log.Count() != 0) fuzzsupport::Fail("the written settings load with a warning: " + log.Texts().front());
  if (again.GetInt("fuzz.marker") != 7) fuzzsupport::Fail("the written settings lost a value");
  again.Save();
  if (engine::files::ReadAll(file) != written) fuzzsupport::Fail("loading and saving the settings changes them");
  std::filesystem::path aside = file;
  aside += ".corrupt";
  const int expected = std::filesystem::exists(aside) ? 2 : 1;
  if (fuzzsupport::CountEntries(folder) != expected) fuzzsupport::Fail("a temporary file stayed beside the settings");
  return 0;
}
