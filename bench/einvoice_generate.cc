// Writes COUNT valid priced e-invoice documents of LINES lines each as JSON
// Lines to standard output, from SEED, dated for TODAY (yyyy-mm-dd): the
// input of bench/einvoice and bench/tax_invoice. With --portal each carries
// the portal's answer (IRN, acknowledgement and signed QR code), as a
// registered document does when it is printed. "--schema" writes the JSON
// Schema of the same field rules instead, for the ajv side of the comparison.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "einvoice/document_generator.h"
#include "einvoice/writer.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--schema") {
    const std::string schema = einvoice::document_json_schema() + "\n";
    return std::fwrite(schema.data(), 1, schema.size(), stdout) == schema.size() ? 0 : 74;
  }
  const bool portal = argc > 1 && std::string(argv[1]) == "--portal";
  if (portal) {
    --argc;
    ++argv;
  }
  if (argc != 5) {
    std::fprintf(stderr, "usage: einvoice_generate [--portal] COUNT LINES SEED TODAY | --schema\n");
    return 2;
  }
  const auto today = einvoice::parse_iso_date(argv[4]);
  if (!today) {
    std::fprintf(stderr, "einvoice_generate: TODAY is yyyy-mm-dd\n");
    return 2;
  }
  const unsigned long long count = std::strtoull(argv[1], nullptr, 10);
  const int lines = std::atoi(argv[2]);
  einvoice::DocumentGenerator generator(std::strtoull(argv[3], nullptr, 10), *today);
  std::string out;
  for (unsigned long long i = 0; i < count; ++i) {
    out += portal ? generator.registered(i + 1, lines) : generator.priced(i + 1, lines);
    out += '\n';
    if (out.size() > (1u << 20) || i + 1 == count) {
      if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 74;
      out.clear();
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 74;
}
