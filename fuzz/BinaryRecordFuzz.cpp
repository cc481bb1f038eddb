// Fuzz target binary_record: the binary saver's file (data.bin, CBOR) loaded into a record of
// every field kind; a file that loads saves (keeping the old file's tail when it was longer) and
// loads back the same.

#include "fuzz/RecordFuzz.h"
#include "toolkit/persistence/BinarySaver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::CheckRecordFile<EngineExtensions::BinarySaver<fuzzsupport::FuzzRecord>>(
      fuzzsupport::Text(data, size), "data.bin");
  return 0;
}
