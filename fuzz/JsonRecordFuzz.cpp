// Fuzz target json_record: the JSON saver's file (data.json) loaded into a record of every field
// kind; a file that loads saves and loads back the same.

#include "fuzz/RecordFuzz.h"
#include "toolkit/persistence/JsonSaver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::CheckRecordFile<EngineExtensions::JsonSaver<fuzzsupport::FuzzRecord>>(fuzzsupport::Text(data, size),
                                                                                     "data.json");
  return 0;
}
