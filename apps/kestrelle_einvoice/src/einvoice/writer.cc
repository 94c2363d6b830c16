#include "einvoice/writer.h"

#include "einvoice/decimal.h"
#include "einvoice/json_text.h"

namespace einvoice {
namespace {

struct JsonWriter {
  std::string& out;
  bool first = true;

  void name(std::string_view member) {
    if (!first) out += ',';
    first = false;
    append_json_string(out, member);
    out += ':';
  }
  template <typename Rule>
  void text(std::string_view member, const Text& field, const Rule&) {
    if (!field.given) return;
    name(member);
    append_json_string(out, field.value);
  }
  void number(std::string_view member, const Number& field, const NumberRule& rule) {
    if (!field.given) return;
    name(member);
    append_decimal(out, field.value, rule.decimals, rule.decimals == kMoneyDecimals);
  }
  template <typename Part>
  void object(std::string_view member, const Part& part, bool) {
    if (!part.given) return;
    name(member);
    write_object(part);
  }
  void items(std::string_view member, const std::vector<Item>& items, bool given) {
    if (!given) return;
    name(member);
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += ',';
      write_object(items[i]);
    }
    out += ']';
  }
  void raw(std::string_view member, const Raw& field, char) {
    if (!field.given) return;
    name(member);
    out += field.json;
  }
  template <typename Part>
  void write_object(const Part& part) {
    out += '{';
    JsonWriter inner{out, true};
    const_cast<Part&>(part).describe(inner);
    for (const ExtraMember& extra : part.extras) {
      inner.name(extra.name);
      out += extra.json;
    }
    out += '}';
  }
};

// The regular expressions of the forms, for the JSON Schema.
std::string_view pattern_of(Form form) {
  switch (form) {
    case Form::digits:
      return "^[0-9]+$";
    case Form::gstin:
      return "^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$";
    case Form::gstin_or_urp:
      return "^([0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]|URP)$";
    case Form::transporter:
      return "^[0-9A-Z]{15}$";
    case Form::document_no:
      return "^[a-zA-Z1-9][a-zA-Z0-9/-]{0,15}$";
    case Form::date:
      return "^(0[1-9]|[12][0-9]|3[01])/(0[1-9]|1[012])/((19|20)[0-9]{2})$";
    case Form::state_code:
      return "^(?!0+$)([0-9]{1,2})$";
    case Form::email:
      return "^.+@.+\\..+$";
    case Form::letters:
      return "^[A-Za-z]+$";
    default:
      return {};
  }
}

struct SchemaWriter {
  std::string& out;
  std::string required;
  bool first = true;

  void name(std::string_view member, bool is_required) {
    if (!first) out += ',';
    first = false;
    append_json_string(out, member);
    out += ':';
    if (is_required) {
      if (!required.empty()) required += ',';
      append_json_string(required, member);
    }
  }
  void text(std::string_view member, const Text&, const TextRule& rule) {
    name(member, rule.required);
    out += "{\"type\":\"string\",\"minLength\":" + std::to_string(rule.min_length) +
           ",\"maxLength\":" + std::to_string(rule.max_length);
    if (rule.form == Form::choice) {
      out += ",\"enum\":[";
      for (std::uint8_t i = 0; i < rule.choice_count; ++i) {
        if (i > 0) out += ',';
        append_json_string(out, rule.choices[i]);
      }
      out += ']';
    }
    const std::string_view pattern = pattern_of(rule.form);
    if (!pattern.empty()) {
      out += ",\"pattern\":";
      append_json_string(out, pattern);
    }
    out += '}';
  }
  void number(std::string_view member, const Number&, const NumberRule& rule) {
    // Computed values may be left out before pricing, so only the inputs are
    // required, as in the checks.
    name(member, rule.required && !rule.computed);
    out += "{\"type\":\"number\",\"minimum\":" + format_decimal(rule.min, rule.decimals, false) +
           ",\"maximum\":" + format_decimal(rule.max, rule.decimals, false) + '}';
  }
  template <typename Part>
  void object(std::string_view member, const Part& part, bool is_required) {
    name(member, is_required);
    write_object(part);
  }
  void items(std::string_view member, const std::vector<Item>&, bool) {
    name(member, true);
    out += "{\"type\":\"array\",\"minItems\":1,\"maxItems\":1000,\"items\":";
    write_object(Item{});
    out += '}';
  }
  void raw(std::string_view member, const Raw&, char kind) {
    name(member, false);
    out += kind == '{' ? "{\"type\":\"object\"}" : "{\"type\":\"array\"}";
  }
  template <typename Part>
  void write_object(const Part& part) {
    out += "{\"type\":\"object\",\"properties\":{";
    SchemaWriter inner{out, {}, true};
    Part copy = part;
    copy.describe(inner);
    out += "},\"required\":[" + inner.required + "]}";
  }
};

}  // namespace

void append_document_json(std::string& out, const Document& doc) {
  JsonWriter writer{out, true};
  writer.write_object(doc);
}

std::string document_json_schema() {
  std::string out = "{\"$schema\":\"http://json-schema.org/draft-07/schema#\",";
  Document doc;
  std::string body;
  SchemaWriter inner{body, {}, true};
  inner.write_object(doc);
  // The document's own object, opened after the $schema member.
  out += body.substr(1);
  return out;
}

}  // namespace einvoice
