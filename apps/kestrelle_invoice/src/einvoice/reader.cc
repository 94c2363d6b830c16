#include "einvoice/reader.h"

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "einvoice/decimal.h"
#include "einvoice/json_text.h"
#include "einvoice/syntax.h"

namespace einvoice {

namespace od = simdjson::ondemand;

namespace {

class PartReader;
struct Member;

// How one member of a part is read: a pointer to the member within the part
// (as an offset from the part), what it needs besides (a number's decimals,
// a kept member's kind, the items' flag), whether the schema requires it, and
// the function that reads it.
using MemberRead = void (*)(PartReader&, od::value&, const Member&, char* part);
template <typename Field>
void read_member(PartReader& reader, od::value& value, const Member& member, char* part);

struct Member {
  std::string_view name;
  std::ptrdiff_t offset;
  long arg;
  bool required;
  MemberRead read;
};

// The members of a part as `describe` lists them, found once per kind of
// part, so that reading a member is a lookup and one call. A computed member
// counts as optional: pricing fills it in.
struct MemberCollector {
  const char* base;
  std::vector<Member> members;

  template <typename Field>
  void add(std::string_view name, const Field& field, long arg, bool required) {
    members.push_back(Member{name, reinterpret_cast<const char*>(&field) - base, arg, required,
                             &read_member<Field>});
  }
  void text(std::string_view name, Text& field, const TextRule& rule) {
    add(name, field, 0, rule.required);
  }
  void number(std::string_view name, Number& field, const NumberRule& rule) {
    add(name, field, rule.decimals, rule.required && !rule.computed);
  }
  template <typename Part>
  void object(std::string_view name, Part& part, bool required) {
    add(name, part, 0, required);
  }
  void items(std::string_view name, std::vector<Item>& items, bool& given) {
    add(name, items, reinterpret_cast<const char*>(&given) - reinterpret_cast<const char*>(&items),
        true);
  }
  void raw(std::string_view name, Raw& field, char kind) { add(name, field, kind, false); }
};

template <typename Part>
std::vector<Member> collect_members(Part part) {
  MemberCollector collector{reinterpret_cast<const char*>(&part), {}};
  part.describe(collector);
  return collector.members;
}

template <typename Part>
const std::vector<Member>& members_of(const Part&) {
  static const std::vector<Member> members = collect_members(Part{});
  return members;
}

const std::vector<Member>& members_of(const Party& party) {
  static const std::array<std::vector<Member>, 4> members = {
      collect_members(Party{PartyRole::seller}), collect_members(Party{PartyRole::buyer}),
      collect_members(Party{PartyRole::dispatch}), collect_members(Party{PartyRole::ship})};
  return members[static_cast<std::size_t>(party.role)];
}

const char* type_name(od::json_type type) {
  switch (type) {
    case od::json_type::array:
      return "an array";
    case od::json_type::object:
      return "an object";
    case od::json_type::number:
      return "a number";
    case od::json_type::string:
      return "a string";
    case od::json_type::boolean:
      return "true or false";
    case od::json_type::null:
      return "null";
  }
  return "a value";
}

std::string_view trim_right(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                           text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string quoted(std::string_view text) {
  std::string out;
  append_json_string(out, text.size() > 60 ? text.substr(0, 60) : text);
  if (text.size() > 60) out.insert(out.size() - 1, "...");
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Members the portal adds to a document when it registers it: its signed
// answer carries them besides the request's members, so a document that
// carries the answer (Irn, AckNo and AckDt) is not warned about them.
template <typename Part>
bool answer_member(std::string_view name) {
  if constexpr (std::is_same_v<Part, Item>) {
    return name == "ItemNo";
  } else if constexpr (std::is_same_v<Part, Document>) {
    return name == "Remarks" || name == "InfoDtls";
  } else {
    return false;
  }
}

// Reads the members of objects into the parts of a Document, adding the
// findings about form as it goes. A fault of the fast parser (text that is
// not JSON) stops the reading; the caller then locates it.
class PartReader {
 public:
  PartReader(std::vector<Finding>& findings, std::string& path)
      : findings_(findings), path_(path) {}

  // Items of the document read so far; those past it are left from the last
  // document, for reuse.
  std::size_t items_used() const { return items_used_; }

  // The findings (as indexes) that warn of the portal's answer members; they
  // are dropped once the whole document shows it is that answer.
  const std::vector<std::size_t>& answer_findings() const { return answer_findings_; }

  simdjson::error_code error = simdjson::SUCCESS;

  void add(Severity severity, std::string message) {
    findings_.push_back(
        Finding{path_.empty() ? std::string("$") : path_, severity, 0, std::move(message)});
  }

  // The member `key` names, or nullptr. The portal reads member names
  // without regard to case, and ERPs rely on it (GSTIN for Gstin), so a name
  // that matches only that way is read, with a warning.
  const Member* find_member(const std::vector<Member>& members, std::size_t& hint,
                            std::string_view key, bool& case_differs) {
    case_differs = false;
    // Members mostly come in the schema's order, so the next name is tried first.
    if (hint < members.size() && members[hint].name == key) return &members[hint];
    for (const Member& member : members) {
      if (member.name == key) return &member;
    }
    for (const Member& member : members) {
      if (equal_ignoring_case(member.name, key)) {
        case_differs = true;
        return &member;
      }
    }
    return nullptr;
  }

  template <typename Part>
  void read_object(od::object object, Part& part) {
    const std::vector<Member>& members = members_of(part);
    std::uint64_t seen = 0;
    std::size_t hint = 0;
    for (auto field_result : object) {
      od::field field;
      std::string_view key;
      if ((error = std::move(field_result).get(field)) || (error = field.unescaped_key().get(key)))
        return;
      bool case_differs = false;
      const Member* member = find_member(members, hint, key, case_differs);
      const std::size_t mark = path_.size();
      if (!path_.empty()) path_ += '.';
      path_ += member ? member->name : key;
      od::value value = field.value();
      if (!member) {
        if (answer_member<Part>(key)) answer_findings_.push_back(findings_.size());
        add(Severity::warning,
            "member " + quoted(key) + " is not in the e-invoice schema; it is kept as given");
        ExtraMember extra;
        extra.name.assign(key);
        copy_json(value, extra.json, depth_);
        part.extras.push_back(std::move(extra));
      } else {
        const auto index = static_cast<std::size_t>(member - members.data());
        if (seen & (std::uint64_t{1} << index)) {
          add(Severity::error,
              "member " + quoted(key) +
                  " appears more than once; which one the portal reads is not defined");
          std::string ignored;
          copy_json(value, ignored, depth_);
        } else {
          seen |= std::uint64_t{1} << index;
          hint = index + 1;
          if (case_differs) {
            add(Severity::warning, "member " + quoted(key) + " is read as " + quoted(member->name) +
                                       ", the schema's spelling");
          }
          member->read(*this, value, *member, reinterpret_cast<char*>(&part));
        }
      }
      path_.resize(mark);
      if (error) return;
    }
  }

  // The value as JSON text, checked on the way (strings unescape, numbers
  // follow the grammar). `depth` is the nesting of the value's container;
  // deeper text than the limit stops the reading (and is then located), so
  // the walk's recursion is bounded whatever the document holds.
  void copy_json(od::value value, std::string& out, int depth) {
    od::json_type type;
    if ((error = value.type().get(type))) return;
    switch (type) {
      case od::json_type::object: {
        if (depth + 1 > kMaxNesting) {
          error = simdjson::DEPTH_ERROR;
          return;
        }
        od::object object;
        if ((error = value.get_object().get(object))) return;
        out += '{';
        bool first = true;
        for (auto field_result : object) {
          od::field field;
          std::string_view key;
          if ((error = std::move(field_result).get(field)) ||
              (error = field.unescaped_key().get(key)))
            return;
          if (!first) out += ',';
          first = false;
          append_json_string(out, key);
          out += ':';
          copy_json(field.value(), out, depth + 1);
          if (error) return;
        }
        out += '}';
        return;
      }
      case od::json_type::array: {
        if (depth + 1 > kMaxNesting) {
          error = simdjson::DEPTH_ERROR;
          return;
        }
        od::array array;
        if ((error = value.get_array().get(array))) return;
        out += '[';
        bool first = true;
        for (auto element : array) {
          od::value item;
          if ((error = std::move(element).get(item))) return;
          if (!first) out += ',';
          first = false;
          copy_json(item, out, depth + 1);
          if (error) return;
        }
        out += ']';
        return;
      }
      case od::json_type::string: {
        std::string_view text;
        if ((error = value.get_string().get(text))) return;
        append_json_string(out, text);
        return;
      }
      case od::json_type::number: {
        const std::string_view token = trim_right(value.raw_json_token());
        if (!is_json_number(token)) {
          error = simdjson::NUMBER_ERROR;
          return;
        }
        out += token;
        return;
      }
      case od::json_type::boolean: {
        bool flag;
        if ((error = value.get_bool().get(flag))) return;
        out += flag ? "true" : "false";
        return;
      }
      case od::json_type::null:
        bool null = false;
        if ((error = value.is_null().get(null))) return;
        if (!null) error = simdjson::INCORRECT_TYPE;
        out += "null";
        return;
    }
  }

  // Whether `value` has the JSON type a member takes; a finding if not. A
  // null reads as absent, as the portal reads it: a warning for an optional
  // member, and nothing for a required one, whose absence the checks report.
  bool type_is(od::value& value, od::json_type wanted, const Member& member) {
    od::json_type type;
    if ((error = value.type().get(type))) return false;
    if (type == wanted) return true;
    if (type == od::json_type::null) {
      bool null = false;
      if ((error = value.is_null().get(null))) return false;
      if (!null) {
        error = simdjson::INCORRECT_TYPE;
        return false;
      }
      if (!member.required) {
        add(Severity::warning, std::string(member.name) + " is null; read as absent");
      }
      return false;
    }
    std::string message = "member " + quoted(member.name) + " is " + type_name(type);
    if (type == od::json_type::string && wanted == od::json_type::number) {
      std::string_view text;
      if ((error = value.get_string().get(text))) return false;
      message += " (" + quoted(text) + ")";
    } else if (type == od::json_type::number) {
      const std::string_view token = trim_right(value.raw_json_token());
      if (!is_json_number(token)) {
        error = simdjson::NUMBER_ERROR;
        return false;
      }
      message += " (" + std::string(token) + ")";
    }
    message += "; the schema takes ";
    message += type_name(wanted);
    add(Severity::error, std::move(message));
    // The parser checks only what is read, so the value is read through to
    // be sure it is JSON.
    const bool read_already = type == od::json_type::number ||
                              (type == od::json_type::string && wanted == od::json_type::number);
    if (!read_already) {
      std::string ignored;
      copy_json(value, ignored, depth_);
    }
    return false;
  }

  void read_text(od::value& value, const Member& member, Text& field) {
    if (!type_is(value, od::json_type::string, member)) return;
    std::string_view text;
    if ((error = value.get_string().get(text))) return;
    field.value.assign(text);
    field.given = true;
  }

  void read_number(od::value& value, const Member& member, Number& field) {
    if (!type_is(value, od::json_type::number, member)) return;
    const int decimals = static_cast<int>(member.arg);
    const std::string_view name = member.name;
    const std::string_view token = trim_right(value.raw_json_token());
    const ParsedNumber parsed = parse_decimal(token, decimals);
    switch (parsed.problem) {
      case NumberProblem::none:
        field.value = parsed.value;
        field.given = true;
        return;
      case NumberProblem::not_a_number:
        error = simdjson::NUMBER_ERROR;
        return;
      case NumberProblem::too_many_decimals:
        add(Severity::error, std::string(name) + " " + std::string(token) + " has more than " +
                                 std::to_string(decimals) + " decimals; the schema allows " +
                                 std::to_string(decimals));
        return;
      case NumberProblem::too_large:
        add(Severity::error,
            std::string(name) + " " + std::string(token) + " is too large for the schema");
        return;
    }
  }

  template <typename Part>
  void read_part(od::value& value, const Member& member, Part& part) {
    if (!type_is(value, od::json_type::object, member)) return;
    od::object object;
    if ((error = value.get_object().get(object))) return;
    part.given = true;
    ++depth_;
    read_object(object, part);
    --depth_;
  }

  void read_items(od::value& value, const Member& member, std::vector<Item>& items, bool& given) {
    if (!type_is(value, od::json_type::array, member)) return;
    od::array array;
    if ((error = value.get_array().get(array))) return;
    given = true;
    ++depth_;
    std::size_t index = 0;
    for (auto element : array) {
      od::value item_value;
      if ((error = std::move(element).get(item_value))) break;
      const std::size_t mark = path_.size();
      path_ += '[';
      path_ += std::to_string(index++);
      path_ += ']';
      od::json_type type;
      if ((error = item_value.type().get(type))) break;
      if (type != od::json_type::object) {
        add(Severity::error,
            std::string("an item is ") + type_name(type) + "; the schema takes an object");
        std::string ignored;
        copy_json(item_value, ignored, depth_);
      } else {
        od::object object;
        if ((error = item_value.get_object().get(object))) break;
        if (items_used_ < items.size()) {
          clear(items[items_used_]);
        } else {
          items.emplace_back();
        }
        ++depth_;
        read_object(object, items[items_used_++]);
        --depth_;
      }
      path_.resize(mark);
      if (error) break;
    }
    --depth_;
  }

  void read_raw(od::value& value, const Member& member, Raw& field) {
    const char kind = static_cast<char>(member.arg);
    if (!type_is(value, kind == '{' ? od::json_type::object : od::json_type::array, member)) return;
    field.json.clear();
    copy_json(value, field.json, depth_);
    field.given = true;
  }

 private:
  std::vector<Finding>& findings_;
  std::string& path_;
  std::size_t items_used_ = 0;
  int depth_ = 1;  // the nesting of the object being read; the document is 1
  std::vector<std::size_t> answer_findings_;
};

template <typename Field>
void read_member(PartReader& reader, od::value& value, const Member& member, char* part) {
  char* field = part + member.offset;
  if constexpr (std::is_same_v<Field, Text>) {
    reader.read_text(value, member, *reinterpret_cast<Text*>(field));
  } else if constexpr (std::is_same_v<Field, Number>) {
    reader.read_number(value, member, *reinterpret_cast<Number*>(field));
  } else if constexpr (std::is_same_v<Field, std::vector<Item>>) {
    reader.read_items(value, member, *reinterpret_cast<std::vector<Item>*>(field),
                      *reinterpret_cast<bool*>(field + member.arg));
  } else if constexpr (std::is_same_v<Field, Raw>) {
    reader.read_raw(value, member, *reinterpret_cast<Raw*>(field));
  } else {
    reader.read_part(value, member, *reinterpret_cast<Field*>(field));
  }
}

// Removes the findings at `indexes` (ascending), keeping the others' order.
void drop_findings(std::vector<Finding>& findings, const std::vector<std::size_t>& indexes) {
  if (indexes.empty()) return;
  std::size_t kept = indexes.front(), next = 0;
  for (std::size_t i = indexes.front(); i < findings.size(); ++i) {
    if (next < indexes.size() && indexes[next] == i) {
      ++next;
      continue;
    }
    if (kept != i) findings[kept] = std::move(findings[i]);
    ++kept;
  }
  findings.resize(kept);
}

bool all_space(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

}  // namespace

struct DocumentReader::State {
  State() {
    // Deeper documents fail in the parser and are then located and named.
    if (parser.allocate(64 * 1024, kMaxNesting) != simdjson::SUCCESS) throw std::bad_alloc();
  }
  od::parser parser;
  simdjson::padded_string buffer;
  std::string path;
};

DocumentReader::DocumentReader() : state_(std::make_unique<State>()) {}
DocumentReader::~DocumentReader() = default;

bool DocumentReader::read(std::string_view text, Document& doc, std::vector<Finding>& findings) {
  // The last document's items are reused for this one's, with the memory
  // their texts hold.
  std::vector<Item> items;
  items.swap(doc.items);
  clear(doc);
  doc.items.swap(items);
  const auto root = [&](Severity severity, std::string message) {
    findings.push_back(Finding{"$", severity, 0, std::move(message)});
  };
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
    root(Severity::warning,
         "the document starts with a byte-order mark, which JSON text does not carry; it was read "
         "without it");
    text.remove_prefix(3);
  }
  if (all_space(text)) {
    root(Severity::error, "the document is empty");
    doc.items.clear();
    return false;
  }
  if (text.find('\r') != std::string_view::npos) {
    root(Severity::warning, "lines end in CRLF; the portal's JSON uses LF");
  }
  // simdjson reads up to SIMDJSON_PADDING bytes past the end of its input, so
  // the text goes into a buffer that has them.
  State& state = *state_;
  if (state.buffer.size() < text.size() || state.buffer.size() > 4 * text.size() + 4096) {
    state.buffer = simdjson::padded_string(text.size());
  }
  std::memcpy(state.buffer.data(), text.data(), text.size());
  std::memset(state.buffer.data() + text.size(), ' ', simdjson::SIMDJSON_PADDING);
  const simdjson::padded_string_view input(state.buffer.data(), text.size(),
                                           state.buffer.size() + simdjson::SIMDJSON_PADDING);

  const std::size_t findings_before = findings.size();
  state.path.clear();
  PartReader reader(findings, state.path);
  od::document json;
  od::json_type type{};
  reader.error = state.parser.iterate(input).get(json);
  if (!reader.error) reader.error = json.type().get(type);
  if (!reader.error && type != od::json_type::object) {
    // A scalar or array document is still checked for being JSON at all.
    if (!find_syntax_error(text)) {
      root(Severity::error,
           std::string("the document is ") + type_name(type) + "; an e-invoice is a JSON object");
      doc.items.clear();
      return false;
    }
    reader.error = simdjson::TAPE_ERROR;
  }
  if (!reader.error) {
    od::object object;
    reader.error = json.get_object().get(object);
    if (!reader.error) reader.read_object(object, doc);
    doc.items.resize(reader.items_used());
    // Anything after the object is a fault too.
    if (!reader.error && !json.current_location().error())
      reader.error = simdjson::TRAILING_CONTENT;
  }
  if (!reader.error) {
    // The answer's members may come before Irn, so only the whole document says.
    if (doc.irn.given && doc.ack_no.given && doc.ack_date.given) {
      drop_findings(findings, reader.answer_findings());
    }
    return true;
  }

  findings.resize(findings_before);
  clear(doc);
  const std::optional<SyntaxError> fault = find_syntax_error(text);
  if (!fault) {
    root(Severity::error,
         std::string("the document could not be read: ") + simdjson::error_message(reader.error));
    return false;
  }
  const TextPosition at = position_of(text, fault->offset);
  root(Severity::error, "not JSON: " + fault->message + " at line " + std::to_string(at.line) +
                            ", column " + std::to_string(at.column));
  return false;
}

}  // namespace einvoice
