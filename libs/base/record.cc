#include "base/record.h"

void SchemaWriter::property(std::string_view key, std::string_view schema, bool required) {
  properties_ += properties_.empty() ? "\"" : ",\"";
  properties_ += key;
  properties_ += "\":";
  properties_ += schema;
  if (!required) return;
  required_ += required_.empty() ? "\"" : ",\"";
  required_ += key;
  required_ += '"';
}

std::string SchemaWriter::finish() const {
  std::string schema = R"({"type":"object","properties":{)";
  schema += properties_;
  schema += '}';
  // Members that only some records carry (the rate split's two forms) are
  // listed but not required.
  if (!required_.empty()) {
    schema += R"(,"required":[)";
    schema += required_;
    schema += ']';
  }
  schema += '}';
  return schema;
}
